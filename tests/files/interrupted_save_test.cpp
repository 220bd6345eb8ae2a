// ombrelis-cli saving while the system is made to stall or fail at one call
// (strace's fault injection): a link planted while the save waits is not
// followed, a copy killed before its rename is readable by its owner alone
// and removed by the next save, and a failure after the rename says that the
// new file is in place.
#include "files/file_kinds.h"
#include "support/qt_printers.h"
#include "support/temporary_work_dir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ::PrintTo;

constexpr int GuardMilliseconds = 20000;
// Long enough for the test to act while the save waits, even under the sanitizers.
constexpr int StallMicroseconds = 1500000;

const QByteArray listingA("CONST\r\n   cle = 'A';\r\n  // mess1 = 'm'\r\n    _mess1 = #174;\r\n");

// ombrelis-cli -k A m -o target, under strace with inject applied to calls;
// the process id of ombrelis-cli itself is written to "cli.pid".
class StracedSave
{
public:
    StracedSave(const QString &calls, const QString &inject, const QString &target)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("OMBRELIS_KEY");
        // LeakSanitizer cannot work under ptrace and says so on standard
        // error; the sanitized builds still check everything else here.
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        m_process.setProcessEnvironment(environment);
        m_process.start(QStandardPaths::findExecutable("strace"),
                        {"-f", "-qq", "-o", "/dev/null", "-e", "trace=" + calls, "-e",
                         "inject=" + calls + ':' + inject, "sh", "-c", "echo $$ > cli.pid; exec \"$0\" \"$@\"",
                         OMBRELIS_CLI, "-k", "A", "m", "-o", target});
        m_process.closeWriteChannel();
    }

    bool finish()
    {
        if (m_process.waitForFinished(GuardMilliseconds))
            return true;
        m_process.kill();
        m_process.waitForFinished();
        return false;
    }
    int status() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }
    QString error() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
};

void requireStrace()
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "strace is not installed (tools/install-packages.sh test installs it)";
}

// The temporary copies beside name: every entry but name itself.
QStringList copiesBeside(const QString &directory, const QString &name)
{
    QStringList entries = QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.removeAll(name);
    return entries;
}

pid_t deadProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// While the save waits before writing, another user swaps the listing for a
// link to a file of their choosing: the rename replaces the link itself.
TEST(InterruptedSave, ALinkPlantedWhileTheSaveWaitsIsNotFollowed)
{
    requireRoot("giving a link to another user");
    requireStrace();
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    writeBytes("victim", "victim's own\n");
    ASSERT_TRUE(QDir().mkdir("shared"));
    ASSERT_EQ(::chmod("shared", 01777), 0);
    writeBytes("shared/CODE.DTA", "previous\r\n");

    StracedSave save("faccessat2", QStringLiteral("delay_enter=%1").arg(StallMicroseconds),
                     "shared/CODE.DTA");
    QThread::msleep(StallMicroseconds / 3000);
    ASSERT_TRUE(QFile::remove("shared/CODE.DTA"));
    makeLink("../victim", "shared/CODE.DTA", OtherUser);
    ASSERT_TRUE(save.finish());

    EXPECT_EQ(readBytes("victim"), "victim's own\n");
    if (save.status() == 0) {
        EXPECT_EQ(readBytes("shared/CODE.DTA"), listingA);
    }
    EXPECT_EQ(copiesBeside("shared", "CODE.DTA"), QStringList());
}

// The link whose owner was checked is the link followed: another user who
// swaps in a link of theirs between the check and the read gains nothing.
TEST(InterruptedSave, ALinkSwappedAfterItsOwnerWasCheckedIsNotFollowed)
{
    requireRoot("giving a link to another user");
    requireStrace();
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    writeBytes("mine", "previous\r\n");
    writeBytes("victim", "victim's own\n");
    ASSERT_TRUE(QDir().mkdir("shared"));
    ASSERT_EQ(::chmod("shared", 0777), 0);
    makeLink("../mine", "shared/CODE.DTA");
    makeLink("../victim", "shared/theirs", OtherUser);

    StracedSave save("readlinkat", QStringLiteral("delay_enter=%1").arg(StallMicroseconds), "shared/CODE.DTA");
    QThread::msleep(StallMicroseconds / 3000);
    ASSERT_EQ(::renameat2(AT_FDCWD, "shared/CODE.DTA", AT_FDCWD, "shared/theirs", RENAME_EXCHANGE), 0);
    ASSERT_TRUE(save.finish());

    EXPECT_EQ(readBytes("victim"), "victim's own\n");
    EXPECT_EQ(save.status(), 0) << save.error().toStdString();
    EXPECT_EQ(readBytes("mine"), listingA);
}

// What stands at the name when the copy takes its place must be what was
// checked: a file another user created meanwhile in a sticky directory, or
// a FIFO put in the listing's place, is left where it is and refused.
TEST(InterruptedSave, AnEntryPutInTheTargetsPlaceAfterTheCheckIsNotReplaced)
{
    requireRoot("giving a file to another user");
    requireStrace();
    if (IsSkipped())
        return;
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO instead of the listing" : "another user's file where there was none");
        TemporaryWorkDir dir;
        ASSERT_TRUE(QDir().mkdir("shared"));
        ASSERT_EQ(::chmod("shared", 01777), 0);
        if (fifo)
            writeBytes("shared/CODE.DTA", "previous\r\n");

        StracedSave save("fsync", QStringLiteral("delay_enter=%1:when=1").arg(StallMicroseconds), "shared/CODE.DTA");
        QThread::msleep(StallMicroseconds / 3000);
        if (fifo) {
            ASSERT_TRUE(QFile::remove("shared/CODE.DTA"));
            makeFifo("shared/CODE.DTA");
        } else {
            writeBytes("shared/CODE.DTA", "theirs\n");
            changeOwner("shared/CODE.DTA", OtherUser, ThirdUser);
        }
        ASSERT_TRUE(save.finish());

        EXPECT_EQ(save.status(), 1);
        EXPECT_EQ(save.error(), "ombrelis-cli: Accès au fichier refusé\n");
        const TreeState tree = treeState("shared");
        ASSERT_EQ(tree.size(), 1u) << "a copy is left";
        EXPECT_EQ(tree.begin()->second.kind, fifo ? 'p' : '-');
        if (!fifo) {
            EXPECT_EQ(tree.begin()->second.data, "theirs\n");
        }
    }
}

// Killed while its copy waits to replace the listing, a save leaves the copy
// readable by its owner alone; the next save removes it, and keeps the copy
// of a save that is still running.
TEST(InterruptedSave, ACopyLeftByAKilledSaveIsPrivateAndRemovedByTheNextSave)
{
    requireStrace();
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", "previous\r\n");
    ASSERT_EQ(::chmod("CODE.DTA", 0644), 0);

    StracedSave save("rename,renameat,renameat2", QStringLiteral("delay_enter=%1").arg(StallMicroseconds), "CODE.DTA");
    QThread::msleep(StallMicroseconds / 3000);
    const QStringList copies = copiesBeside(dir.path(), "CODE.DTA");
    ASSERT_EQ(copies.size(), 2) << copies.join(' ').toStdString(); // cli.pid and the copy
    const QString copy = copies.filter(".CODE.DTA.ombrelis-").value(0);
    ASSERT_FALSE(copy.isEmpty()) << copies.join(' ').toStdString();
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(readBytes(copy), listingA);

    ASSERT_EQ(::kill(pid_t(readBytes("cli.pid").trimmed().toInt()), SIGKILL), 0);
    save.finish();
    EXPECT_EQ(readBytes("CODE.DTA"), "previous\r\n");
    ASSERT_TRUE(QFile::exists(copy));
    ASSERT_TRUE(QFile::remove("cli.pid"));

    // Other saves of the same name, still running: this very process, and
    // one of another PID namespace, whose number means nothing here but
    // which holds its copy's lock.
    const QString running = QStringLiteral(".CODE.DTA.ombrelis-%1-abcdef").arg(::getpid());
    const QString elsewhere = QStringLiteral(".CODE.DTA.ombrelis-%1-mnopqr").arg(deadProcess());
    const QString gone = QStringLiteral(".CODE.DTA.ombrelis-%1-ghijkl").arg(deadProcess());
    writeBytes(running, "running");
    writeBytes(elsewhere, "elsewhere");
    writeBytes(gone, "gone");
    writeBytes(".CODE.DTA.other", "not ours");
    QFile locked(elsewhere);
    ASSERT_TRUE(locked.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(locked.handle(), LOCK_EX), 0);
    QProcess next;
    next.start(OMBRELIS_CLI, {"-k", "A", "m"});
    ASSERT_TRUE(next.waitForFinished(GuardMilliseconds));
    EXPECT_EQ(next.exitCode(), 0);
    EXPECT_EQ(readBytes("CODE.DTA"), listingA);
    QStringList left = copiesBeside(dir.path(), "CODE.DTA");
    left.sort();
    QStringList kept{running, elsewhere, ".CODE.DTA.other"};
    kept.sort();
    EXPECT_EQ(left, kept);
}

// The directory's sync fails once the new listing has replaced the old one:
// the failure says that it is in place.
TEST(InterruptedSave, AFailureAfterTheRenameSaysTheNewFileIsInPlace)
{
    requireStrace();
    if (IsSkipped())
        return;
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", "previous\r\n");
    StracedSave save("fsync", "error=EIO:when=2", "CODE.DTA");
    ASSERT_TRUE(save.finish());
    EXPECT_EQ(save.status(), 1);
    EXPECT_EQ(save.error(), "ombrelis-cli: CODE.DTA est remplacé, mais son enregistrement sur le disque n'est pas "
                            "confirmé : Erreur E/S 5\n");
    EXPECT_EQ(readBytes("CODE.DTA"), listingA);
}

} // namespace
