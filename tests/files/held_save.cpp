#include "files/held_save.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

constexpr int GuardMilliseconds = 30000;
// strace logs a stop before it has finished taking it: a SIGCONT sent in
// between is lost, and the program stays stopped where it was. One that
// makes no progress for this long is sent another.
constexpr int NudgeMilliseconds = 300;

// "PID --- stopped by SIGSTOP ---", after "PID --- SIGSTOP ... ---", after
// the line of the call it stopped after; strace pads numbers of fewer than
// five digits with blanks.
const QRegularExpression stopLine(QStringLiteral("^(\\d+) +--- stopped by SIGSTOP ---$"));

} // namespace

const QByteArray listingOfA("CONST\r\n   cle = 'A';\r\n  // mess1 = 'm'\r\n    _mess1 = #174;\r\n");

HeldSave::HeldSave(const QString &target, const QString &heldCalls, const QStringList &faults)
    : m_log(m_logDirectory.filePath("strace.log"))
{
    QStringList traced;
    QStringList arguments{"-f", "-qq", "-o", m_log};
    if (!heldCalls.isEmpty()) {
        traced << heldCalls;
        arguments << "-e" << "inject=" + heldCalls + ":signal=SIGSTOP";
    }
    for (const QString &fault : faults) {
        traced << fault.section(':', 0, 0);
        arguments << "-e" << "inject=" + fault;
    }
    arguments << "-e" << "trace=" + traced.join(',') << OMBRELIS_CLI << "-k" << "A" << "m" << "-o" << target;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("OMBRELIS_KEY");
    // LeakSanitizer cannot work under ptrace and says so on standard error;
    // the sanitized builds still check everything else here.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    m_process.setProcessEnvironment(environment);
    m_process.start(QStandardPaths::findExecutable("strace"), arguments);
    m_process.closeWriteChannel();
}

HeldSave::~HeldSave()
{
    if (m_process.state() != QProcess::NotRunning) {
        kill();
        m_process.waitForFinished();
    }
}

bool HeldSave::holdAfter(const QRegularExpression &call)
{
    // The guard is against a program that stops going on, not a slow one:
    // dozens of calls may come before the one sought, each a round trip
    // through strace, which a loaded machine makes long.
    QDeadlineTimer guard(GuardMilliseconds);
    QDeadlineTimer nudge(NudgeMilliseconds);
    while (!guard.hasExpired()) {
        if (m_held) {
            ::kill(m_pid, SIGCONT);
            m_held = false;
            nudge.setRemainingTime(NudgeMilliseconds);
        }
        QFile log(m_log);
        const QStringList lines = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split('\n') : QStringList();
        int stops = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch stop = stopLine.match(lines[i]);
            if (!stop.hasMatch() || ++stops <= m_stops)
                continue;
            m_stops = stops;
            guard.setRemainingTime(GuardMilliseconds);
            m_pid = pid_t(stop.captured(1).toInt());
            m_held = true;
            m_heldCall = i >= 2 ? lines[i - 2] : QString();
            if (call.match(m_heldCall).hasMatch())
                return true;
            break;
        }
        if (!m_held) {
            if (m_process.state() == QProcess::NotRunning)
                return false;
            if (m_pid != 0 && nudge.hasExpired()) {
                ::kill(m_pid, SIGCONT);
                nudge.setRemainingTime(NudgeMilliseconds);
            }
            m_process.waitForFinished(5);
        }
    }
    QFile log(m_log);
    log.open(QIODevice::ReadOnly);
    ADD_FAILURE() << "no call for " << GuardMilliseconds << " ms, and strace has logged:\n"
                  << log.readAll().constData();
    return false;
}

void HeldSave::kill()
{
    if (m_pid != 0)
        ::kill(m_pid, SIGKILL);
    else
        m_process.kill();
    m_held = false;
}

bool HeldSave::finish()
{
    while (holdAfter(anyCall)) {
    }
    if (m_process.state() == QProcess::NotRunning)
        return true;
    kill();
    m_process.waitForFinished();
    return false;
}

int HeldSave::status() const
{
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString HeldSave::error()
{
    return QString::fromUtf8(m_process.readAllStandardError());
}

void requireStrace()
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "strace is not installed (tools/install-packages.sh test installs it)";
}
