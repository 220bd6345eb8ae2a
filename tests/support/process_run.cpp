/*
 * Starts a program with a controlled environment and controlled standard streams, waits up to a
 * guard time, and gathers into a ProcessRun how it ended and what it printed. runCli applies the
 * same steps to the OMBRELIS_CLI program.
 */
#include "support/process_run.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

ProcessRun runProcess(const QString &program, const QStringList &arguments, const ProcessOptions &options)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // OMBRELIS_KEY is removed before the options are applied, so the program only sees a key when
    // a test sets one.
    environment.remove("OMBRELIS_KEY");
    for (auto it = options.environment.cbegin(); it != options.environment.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    if (!options.standardOutputFile.isEmpty())
        process.setStandardOutputFile(options.standardOutputFile, QIODevice::Append);
    if (!options.standardErrorFile.isEmpty())
        process.setStandardErrorFile(options.standardErrorFile);
    if (!options.standardInputFile.isEmpty())
        process.setStandardInputFile(options.standardInputFile);
    process.start(program, arguments);
    // Writing the input and then closing the channel gives the program end of file, so a program
    // that reads standard input to its end can finish.
    if (options.standardInputFile.isEmpty()) {
        process.write(options.input);
        process.closeWriteChannel();
    }
    ProcessRun run;
    run.finished = process.waitForFinished(options.guardMilliseconds);
    if (!run.finished) {
        process.kill();
        // Waits again after kill, so the process is gone before its output is read.
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString() << ": still running after "
                      << options.guardMilliseconds << " ms";
    }
    // The status is -1 after a crash or a kill, so a status of 0 always means a normal exit with
    // code 0.
    run.status = run.finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // The text stays empty for a stream that was sent to a file.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

ProcessRun runCli(const QStringList &arguments, const ProcessOptions &options)
{
    return runProcess(OMBRELIS_CLI, arguments, options);
}
