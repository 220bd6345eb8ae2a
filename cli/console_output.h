#pragma once

#include <QStringList>

#include <cstdio>

// Standard output and error as ombrelis-cli writes them: UTF-8 lines,
// with every write failure remembered, since a build script must not take a
// listing cut short for a whole one.
class ConsoleOutput
{
public:
    void printLines(const QStringList &lines) { write(stdout, lines); }
    void printError(const QString &line) { write(stderr, {line}); }

    // Flushes both streams; throws an InputOutput Failure naming the stream
    // that could not be written.
    void finish();

private:
    void write(FILE *stream, const QStringList &lines);

    int m_stdoutError = 0;
    int m_stderrError = 0;
};
