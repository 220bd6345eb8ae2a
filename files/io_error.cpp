/*
 * Turns system error codes into French reasons and builds file failure messages from them.
 * reasonOf sorts an errno value, or a Windows error code, into a Reason that reasonText words, and
 * ioErrorText joins the two. The other helpers word a missing or non-regular file and the lead of
 * a failed save or read, which fileFailureText joins to a reason as "what : why".
 */
#include "files/io_error.h"

#include "base/failure.h"

#include <QFileInfo>
#include <QtGlobal>

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace ombrelis {

namespace {

// Each reason follows "... : " in a message, so it starts in lower case.
enum class Reason {
    Other,
    NotFound,
    NameTooLong,
    BadName,
    TooManyOpenFiles,
    AccessDenied,
    ReadOnlyFileSystem,
    DiskFull,
    QuotaReached,
    IsADirectory,
    NotADirectory,
    TooManyLinks,
    DeviceFault,
    NoDevice,
    Busy,
    TooLarge,
};

// Several codes share one reason, such as EACCES and EPERM, or EMFILE and ENFILE; a code not
// listed becomes Other.
Reason reasonOf(int systemError)
{
#ifdef Q_OS_WIN
    switch (systemError) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: return Reason::NotFound;
    case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME: return Reason::BadName;
    case ERROR_FILENAME_EXCED_RANGE: return Reason::NameTooLong;
    case ERROR_TOO_MANY_OPEN_FILES: return Reason::TooManyOpenFiles;
    case ERROR_ACCESS_DENIED: return Reason::AccessDenied;
    case ERROR_WRITE_PROTECT: return Reason::ReadOnlyFileSystem;
    case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: return Reason::Busy;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return Reason::DiskFull;
    case ERROR_DIRECTORY: return Reason::NotADirectory;
    case ERROR_CRC: case ERROR_READ_FAULT: case ERROR_WRITE_FAULT: return Reason::DeviceFault;
    default: return Reason::Other;
    }
#else
    switch (systemError) {
    case ENOENT: return Reason::NotFound;
    case ENAMETOOLONG: return Reason::NameTooLong;
    case EMFILE: case ENFILE: return Reason::TooManyOpenFiles;
    case EACCES: case EPERM: return Reason::AccessDenied;
    case EROFS: return Reason::ReadOnlyFileSystem;
    case ENOSPC: return Reason::DiskFull;
    case EDQUOT: return Reason::QuotaReached;
    case EISDIR: return Reason::IsADirectory;
    case ENOTDIR: return Reason::NotADirectory;
    case ELOOP: return Reason::TooManyLinks;
    case EIO: return Reason::DeviceFault;
    case ENXIO: case ENODEV: return Reason::NoDevice;
    case EBUSY: case ETXTBSY: return Reason::Busy;
    case EFBIG: return Reason::TooLarge;
    default: return Reason::Other;
    }
#endif
}

// The number is shown only for Other: ioErrorText(ENOSPC) gives "le disque est plein", while an
// unlisted code such as EINVAL gives "erreur du système n° " followed by its value.
QString reasonText(Reason reason, int systemError)
{
    switch (reason) {
    case Reason::NotFound: return QStringLiteral("le fichier n'existe pas");
    case Reason::NameTooLong: return QStringLiteral("le nom est trop long");
    case Reason::BadName: return QStringLiteral("le nom n'est pas valide");
    case Reason::TooManyOpenFiles: return QStringLiteral("trop de fichiers sont ouverts");
    case Reason::AccessDenied: return QStringLiteral("l'accès est refusé");
    case Reason::ReadOnlyFileSystem: return QStringLiteral("le système de fichiers est en lecture seule");
    case Reason::DiskFull: return QStringLiteral("le disque est plein");
    case Reason::QuotaReached: return QStringLiteral("le quota de disque est atteint");
    case Reason::IsADirectory: return QStringLiteral("c'est un dossier");
    case Reason::NotADirectory: return QStringLiteral("un élément du chemin n'est pas un dossier");
    case Reason::TooManyLinks: return QStringLiteral("trop de liens symboliques");
    case Reason::DeviceFault: return QStringLiteral("erreur d'entrée-sortie du support");
    case Reason::NoDevice: return QStringLiteral("aucun périphérique ne répond");
    case Reason::Busy: return QStringLiteral("le fichier est occupé");
    case Reason::TooLarge: return QStringLiteral("le fichier serait trop grand");
    case Reason::Other: break;
    }
    return QStringLiteral("erreur du système n° %1").arg(systemError);
}

} // namespace

QString ioErrorText(int systemError)
{
    return reasonText(reasonOf(systemError), systemError);
}

// On Unix the type bits of mode pick the wording and path is unused; elsewhere only a directory
// can be told, by asking the file system about path. A mode of 0, given by callers that have no
// status, matches no test and gives the general text.
QString notRegularFileText(const QString &path, unsigned mode)
{
#if defined(Q_OS_UNIX)
    Q_UNUSED(path)
    if (S_ISDIR(mode))
        return QStringLiteral("c'est un dossier");
    if (S_ISFIFO(mode))
        return QStringLiteral("un tube nommé n'est pas un fichier ordinaire");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("un périphérique n'est pas un fichier ordinaire");
    if (S_ISSOCK(mode))
        return QStringLiteral("une socket n'est pas un fichier ordinaire");
#else
    Q_UNUSED(mode)
    if (QFileInfo(path).isDir())
        return QStringLiteral("c'est un dossier");
#endif
    return QStringLiteral("ce n'est pas un fichier ordinaire");
}

// Tried in order, so the first that holds names the cause: a link at path itself, then its
// directory as a link to nothing, missing, or not a directory. For "a/b.txt" with no a, this gives
// "le dossier a n'existe pas"; when every check passes, the plain not-found reason.
QString missingFileText(const QString &path)
{
    const QFileInfo file(path);
    if (file.isSymLink())
        return QStringLiteral("le lien %1 mène à un fichier absent").arg(path);
    const QFileInfo directory(file.path());
    if (directory.isSymLink() && !directory.exists())
        return QStringLiteral("le lien %1 mène à un dossier absent").arg(file.path());
    if (!directory.exists())
        return QStringLiteral("le dossier %1 n'existe pas").arg(file.path());
    if (!directory.isDir())
        return QStringLiteral("%1 n'est pas un dossier").arg(file.path());
    // The number is not shown for NotFound, so 0 serves.
    return reasonText(Reason::NotFound, 0);
}

QString fileFailureText(const QString &what, const QString &why)
{
    return QStringLiteral("%1 : %2").arg(what, why);
}

// An empty name, as for a path refused for being empty, drops the name from the message.
QString cannotSaveText(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("Impossible d'enregistrer le fichier");
    return QStringLiteral("Impossible d'enregistrer le fichier %1").arg(name);
}

// An empty name is standard input, which has no file name.
QString cannotReadText(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("Impossible de lire l'entrée standard");
    return QStringLiteral("Impossible de lire le fichier %1").arg(name);
}

// Must run before any other call that may set errno or the Windows last error, or the code read is
// not the failure's.
int lastSystemError()
{
#ifdef Q_OS_WIN
    return int(GetLastError());
#else
    return errno;
#endif
}

void throwIoError(int systemError)
{
    throw Failure(Failure::Kind::InputOutput, ioErrorText(systemError));
}

void throwFileFault(const QString &why)
{
    throw FileFault{why};
}

// Unlike throwIoError, this throws a FileFault with the reason alone, which savingTo catches and
// words as the save of its path.
void throwSystemFault(int systemError)
{
    throwFileFault(ioErrorText(systemError));
}

} // namespace ombrelis
