#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

// ombrelis-cli -k A m -o target run under strace, which stops it (SIGSTOP)
// right after each of the held calls, so that a test can step it to a
// chosen point, act there while it waits, and let it go on or kill it. The
// faults are more of strace's injections, as "renameat2:error=EIO:when=2".
class HeldSave
{
public:
    HeldSave(const QString &target, const QString &heldCalls, const QStringList &faults = {});
    ~HeldSave();

    // Lets the save go on, call after call, until it has just returned from
    // one whose strace line matches call, and holds it there. False when it
    // ended first (or never got there in time).
    bool holdAfter(const QRegularExpression &call);
    // The call it is held after, as strace shows it.
    QString heldCall() const { return m_heldCall; }
    // Kills the program where it is held.
    void kill();
    // Lets it go on to its end; false when it does not end in time.
    bool finish();
    int status() const;
    QString error();

private:
    QTemporaryDir m_logDirectory;
    QString m_log;
    QProcess m_process;
    pid_t m_pid = 0;
    int m_stops = 0; // how many stops were seen
    bool m_held = false;
    QString m_heldCall;
};

// What ombrelis-cli -k A m writes.
extern const QByteArray listingOfA;

// Skips the test (GTEST_SKIP) when strace is not installed.
void requireStrace();

// Any call.
const QRegularExpression anyCall(QStringLiteral("."));
