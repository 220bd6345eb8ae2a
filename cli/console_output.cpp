/*
 * Writes lines to standard output or standard error as UTF-8 and keeps, for each stream, the errno
 * of its first failure. finish flushes both streams and throws for the first one that failed,
 * standard output before standard error.
 */
#include "cli/console_output.h"

#include "base/failure.h"
#include "files/io_error.h"

#include <QByteArray>

#include <cerrno>

namespace {

// errno of the first failure on the stream, 0 while all went well.
void noteFailure(FILE *stream, int &error)
{
    // Once an error is kept, later checks are skipped, so the first cause is the one reported.
    if (error == 0 && (std::ferror(stream) || std::fflush(stream) != 0))
        error = errno != 0 ? errno : EIO;
}

} // namespace

void ConsoleOutput::write(FILE *stream, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + '\n';
    // errno is cleared so that a failure which sets no errno is kept as EIO rather than as an
    // older value.
    errno = 0;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    noteFailure(stream, stream == stdout ? m_stdoutError : m_stderrError);
}

void ConsoleOutput::finish()
{
    errno = 0;
    noteFailure(stdout, m_stdoutError);
    noteFailure(stderr, m_stderrError);
    if (m_stdoutError != 0) {
        throw ombrelis::Failure(ombrelis::Failure::Kind::InputOutput,
                                QStringLiteral("sortie standard : %1").arg(ombrelis::ioErrorText(m_stdoutError)));
    }
    if (m_stderrError != 0) {
        throw ombrelis::Failure(ombrelis::Failure::Kind::InputOutput,
                                QStringLiteral("sortie d'erreur : %1").arg(ombrelis::ioErrorText(m_stderrError)));
    }
}
