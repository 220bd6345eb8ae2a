#include "files/io_error.h"

#include "files/failure.h"

#include <QtGlobal>

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace ombrelis {

namespace {

// The listing's users know the classic input/output errors of Pascal
// runtimes; the system's error is brought back to one of them where one fits.
enum class IoFault { Other, NotFound, BadFileName, TooManyOpenFiles, AccessDenied, DiskFull };

IoFault faultOf(int systemError)
{
#ifdef Q_OS_WIN
    switch (systemError) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: return IoFault::NotFound;
    case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME: case ERROR_FILENAME_EXCED_RANGE: return IoFault::BadFileName;
    case ERROR_TOO_MANY_OPEN_FILES: return IoFault::TooManyOpenFiles;
    case ERROR_ACCESS_DENIED: case ERROR_WRITE_PROTECT: case ERROR_SHARING_VIOLATION: return IoFault::AccessDenied;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return IoFault::DiskFull;
    default: return IoFault::Other;
    }
#else
    switch (systemError) {
    case ENOENT: return IoFault::NotFound;
    case ENAMETOOLONG: return IoFault::BadFileName;
    case EMFILE: case ENFILE: return IoFault::TooManyOpenFiles;
    case EACCES: case EPERM: case EROFS: case EISDIR: return IoFault::AccessDenied;
    case ENOSPC: case EDQUOT: return IoFault::DiskFull;
    default: return IoFault::Other;
    }
#endif
}

QString faultText(IoFault fault, int systemError)
{
    switch (fault) {
    case IoFault::NotFound: return QStringLiteral("Fichier introuvable");
    case IoFault::BadFileName: return QStringLiteral("Nom de fichier incorrect");
    case IoFault::TooManyOpenFiles: return QStringLiteral("Trop de fichiers ouverts");
    case IoFault::AccessDenied: return QStringLiteral("Accès au fichier refusé");
    case IoFault::DiskFull: return QStringLiteral("Disque plein");
    case IoFault::Other: break;
    }
    return QStringLiteral("Erreur E/S %1").arg(systemError);
}

[[noreturn]] void throwFault(IoFault fault, int systemError)
{
    throw Failure(Failure::Kind::InputOutput, faultText(fault, systemError));
}

} // namespace

QString ioErrorText(int systemError)
{
    return faultText(faultOf(systemError), systemError);
}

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
    throwFault(faultOf(systemError), systemError);
}

void throwAccessDenied()
{
    throwFault(IoFault::AccessDenied, 0);
}

void throwBadFileName()
{
    throwFault(IoFault::BadFileName, 0);
}

} // namespace ombrelis
