#include "files/traced_save.h"

#include "support/process_run.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

const QByteArray listingOfA("CONST\r\n   cle = 'A';\r\n  // mess1 = 'm'\r\n    _mess1 = #174;\r\n");

TracedSave tracedSave(const QString &target, const QString &traced, const QStringList &faults)
{
    const QTemporaryDir logDirectory;
    const QString log = logDirectory.filePath("strace.log");
    QStringList arguments{"-f", "-qq", "-o", log, "-e", "trace=" + traced};
    for (const QString &fault : faults)
        arguments << "-e" << "inject=" + fault;
    arguments << OMBRELIS_CLI << "-k" << "A" << "m" << "-o" << target;
    // LeakSanitizer cannot work under ptrace and says so on standard error;
    // the sanitized builds still check everything else here.
    ProcessOptions options;
    options.environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    const ProcessRun run = runProcess(QStandardPaths::findExecutable("strace"), arguments, options);
    QFile logFile(log);
    const QStringList calls = logFile.open(QIODevice::ReadOnly)
        ? QString::fromUtf8(logFile.readAll()).split('\n', Qt::SkipEmptyParts)
        : QStringList();
    return {run.status, run.err, calls};
}

void requireStrace()
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "strace is not installed (tools/install-packages.sh test installs it)";
}
