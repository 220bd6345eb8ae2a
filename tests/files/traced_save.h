#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// ombrelis-cli -k A m -o target run whole under strace, which logs the calls
// named in traced and makes the ones in faults fail, as
// "fsync:error=EIO:when=2": a check of the real system calls a save makes.
struct TracedSave
{
    int status = -1;
    QString error;
    QStringList calls; // strace's lines, one a call
};

TracedSave tracedSave(const QString &target, const QString &traced, const QStringList &faults = {});

// What ombrelis-cli -k A m writes.
extern const QByteArray listingOfA;

// Skips the test (GTEST_SKIP) when strace is not installed.
void requireStrace();
