/*
 * Refuses output paths that are the same file as standard output, standard error or an input of
 * the command. On Unix it compares the device and inode numbers from stat and fstat, so links and
 * other paths to the file are caught too. Elsewhere only inputs are checked, by canonical path.
 */
#include "cli/output_guard.h"

#include "base/failure.h"
#include "cli/input_file.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include "files/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#if defined(Q_OS_UNIX)
using ombrelis::sameFile;

bool fileStatus(const QString &path, struct stat &status)
{
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}
#endif

[[noreturn]] void refuse(const QString &path, const QString &what)
{
    throw ombrelis::Failure(ombrelis::Failure::Kind::RefusedInput,
                            QStringLiteral("%1 est %2 : la liste ne peut pas le remplacer").arg(path, what));
}

} // namespace

void refuseStandardStreamFile(const QString &path)
{
#if defined(Q_OS_UNIX)
    struct stat file;
    // A path that cannot be stat'ed, such as a file not yet created, is no stream's file and
    // passes.
    if (!fileStatus(path, file))
        return;
    const std::pair<int, const char *> streams[] = {{STDOUT_FILENO, "la sortie standard"},
                                                    {STDERR_FILENO, "la sortie d'erreur"}};
    for (const auto &[stream, name] : streams) {
        struct stat status;
        if (::fstat(stream, &status) == 0 && sameFile(file, status))
            refuse(path, QStringLiteral("le fichier où va %1").arg(QLatin1String(name)));
    }
#else
    Q_UNUSED(path)
#endif
}

void refuseInputFile(const QString &path, const QString &input, const QString &role)
{
    const bool standardInput = isStandardInput(input);
#if defined(Q_OS_UNIX)
    struct stat file;
    struct stat read;
    const bool readable = standardInput ? ::fstat(STDIN_FILENO, &read) == 0 : fileStatus(input, read);
    // For "-" the open standard input descriptor is compared, so a file redirected into the
    // command is caught; if either stat fails the path passes.
    if (fileStatus(path, file) && readable && sameFile(file, read))
        refuse(path, role);
#else
    // Without inode numbers standard input cannot be matched, and a path that does not exist yet
    // cannot be the input.
    if (!standardInput && QFileInfo::exists(path)
        && QFileInfo(path).canonicalFilePath() == QFileInfo(input).canonicalFilePath())
        refuse(path, role);
#endif
}
