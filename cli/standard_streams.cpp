/*
 * Refuses a listing path that is the very file standard output or standard error is open on. It
 * compares device and inode numbers, so /dev/stdout or a link is caught as well.
 */
#include "cli/standard_streams.h"

#include "files/failure.h"

#include <QFile>
#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#if defined(Q_OS_UNIX)
bool sameFile(const struct stat &file, int stream)
{
    struct stat status;
    // A descriptor that fstat cannot describe, such as a closed stream, matches nothing.
    return ::fstat(stream, &status) == 0 && status.st_dev == file.st_dev && status.st_ino == file.st_ino;
}
#endif

} // namespace

void refuseStandardStreamFile(const QString &path)
{
#if defined(Q_OS_UNIX)
    struct stat file;
    // A path that cannot be stat'ed, such as a file not yet created, passes.
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return;
    const std::pair<int, const char *> streams[] = {{STDOUT_FILENO, "la sortie standard"},
                                                    {STDERR_FILENO, "la sortie d'erreur"}};
    for (const auto &[stream, name] : streams) {
        if (sameFile(file, stream)) {
            throw ombrelis::Failure(ombrelis::Failure::Kind::RefusedInput,
                                    QStringLiteral("%1 est le fichier où va %2 : la liste ne peut pas le remplacer")
                                        .arg(path, QLatin1String(name)));
        }
    }
#else
    Q_UNUSED(path)
#endif
}
