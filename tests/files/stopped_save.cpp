#include "files/stopped_save.h"

#include "files/atomic_save.h"
#include "support/failure_of.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the child writes once the save is over, followed by its outcome.
constexpr char Ended = '\xff';
// What the test writes to let a held child go on.
constexpr char GoOn = 'g';

int childToTest = -1;
int testToChild = -1;

void writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno != EINTR)
            return;
        done += std::max<ssize_t>(written, 0);
    }
}

// In the child: tells the test which step the save reached and waits for
// its word. A test gone (end of file) lets it go on.
void stopHere(ombrelis::SaveStep step)
{
    writeAll(childToTest, QByteArray(1, char(step)));
    char word;
    while (::read(testToChild, &word, 1) < 0 && errno == EINTR) {
    }
}

[[noreturn]] void runInChild(const QByteArray &bytes, const QString &path)
{
    ombrelis::observeSaveSteps(stopHere);
    const QString outcome = failureOf([&] { ombrelis::saveAtomically(bytes, path); });
    writeAll(childToTest, Ended + outcome.toUtf8());
    ::_exit(0);
}

QByteArray readToTheEnd(int fd)
{
    QByteArray all;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return all;
        all.append(buffer, count);
    }
}

} // namespace

StoppedSave::StoppedSave(const QByteArray &bytes, const QString &path)
{
    int up[2];
    int down[2];
    if (::pipe2(up, O_CLOEXEC) != 0 || ::pipe2(down, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe for a stopped save");
    m_child = ::fork();
    if (m_child < 0)
        throw std::runtime_error("no child for a stopped save");
    if (m_child == 0) {
        ::close(up[0]);
        ::close(down[1]);
        childToTest = up[1];
        testToChild = down[0];
        runInChild(bytes, path);
    }
    ::close(up[1]);
    ::close(down[0]);
    m_fromChild = up[0];
    m_toChild = down[1];
}

StoppedSave::~StoppedSave()
{
    if (!m_ended)
        kill();
    ::close(m_fromChild);
    ::close(m_toChild);
}

bool StoppedSave::holdAt(std::optional<ombrelis::SaveStep> step)
{
    while (!m_ended) {
        if (m_held) {
            writeAll(m_toChild, QByteArray(1, GoOn));
            m_held = false;
        }
        char said;
        ssize_t count;
        while ((count = ::read(m_fromChild, &said, 1)) < 0 && errno == EINTR) {
        }
        if (count <= 0 || said == Ended) {
            m_outcome = count <= 0 ? QStringLiteral("(the save died)") : QString::fromUtf8(readToTheEnd(m_fromChild));
            waitForTheChild();
            return false;
        }
        m_held = true;
        m_heldAt = ombrelis::SaveStep(said);
        if (!step || *step == m_heldAt)
            return true;
    }
    return false;
}

void StoppedSave::kill()
{
    if (m_ended)
        return;
    ::kill(m_child, SIGKILL);
    m_outcome = QStringLiteral("(killed)");
    waitForTheChild();
}

QString StoppedSave::finish()
{
    while (holdAt()) {
    }
    return m_outcome;
}

void StoppedSave::waitForTheChild()
{
    while (::waitpid(m_child, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_ended = true;
    m_held = false;
}

const char *nameOf(ombrelis::SaveStep step)
{
    using ombrelis::SaveStep;
    switch (step) {
    case SaveStep::LinkOpened: return "link opened";
    case SaveStep::CopyWritten: return "copy written";
    case SaveStep::AttributesGiven: return "attributes given";
    case SaveStep::CopyFlushed: return "copy flushed";
    case SaveStep::TargetLookedAt: return "target looked at";
    case SaveStep::Renamed: return "renamed";
    case SaveStep::DirectoryFlushed: return "directory flushed";
    }
    return "?";
}
