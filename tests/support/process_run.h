#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// How a program ran: whether it ended in time, its exit status (-1 when it
// crashed or was stopped) and what it wrote.
struct ProcessRun
{
    bool finished = false;
    int status = -1;
    QString out;
    QString err;
};

struct ProcessOptions
{
    QByteArray input;                // written to its standard input, then closed
    QString standardInputFile;       // read instead of input
    QMap<QString, QString> environment; // set over the test's own, OMBRELIS_KEY removed
    QString standardOutputFile;      // appended to instead of being captured
    QString standardErrorFile;       // written instead of being captured
    int guardMilliseconds = 30000;   // far beyond any run, even under the sanitizers
};

// Runs program and waits for it. One that is still running after the guard
// is killed, and the test fails: a hung run never reads as a success.
ProcessRun runProcess(const QString &program, const QStringList &arguments, const ProcessOptions &options = {});

// The freshly built ombrelis-cli, run so.
ProcessRun runCli(const QStringList &arguments, const ProcessOptions &options = {});
