/*
 * Turns a system error number into the French text shown for a failed file operation, and throws
 * that text as an InputOutput Failure. Common errors are first brought to a Pascal runtime code,
 * each with its own wording; any other error shows its raw number.
 */
#include "core/io_error.h"

#include "core/failure.h"

#include <QtGlobal>

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace ombrelis {

namespace {

// The listing's users know the classic input/output codes of Pascal runtimes;
// the system's error is brought back to them where one fits.
int pascalIoCode(int systemError)
{
#ifdef Q_OS_WIN
    switch (systemError) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: return 2;
    case ERROR_TOO_MANY_OPEN_FILES: return 4;
    case ERROR_ACCESS_DENIED: case ERROR_WRITE_PROTECT: case ERROR_SHARING_VIOLATION: return 5;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return 101;
    // 0 stands for no matching Pascal code, which makes ioErrorText print the raw system number.
    default: return 0;
    }
#else
    switch (systemError) {
    case ENOENT: return 2;
    case EMFILE: case ENFILE: return 4;
    case EACCES: case EPERM: case EROFS: case EISDIR: return 5;
    case ENOSPC: case EDQUOT: return 101;
    default: return 0;
    }
#endif
}

} // namespace

QString ioErrorText(int systemError)
{
    switch (pascalIoCode(systemError)) {
    case 2: return QStringLiteral("Fichier introuvable");
    case 4: return QStringLiteral("Trop de fichiers ouverts");
    case 5: return QStringLiteral("Accès au fichier refusé");
    case 101: return QStringLiteral("Disque plein");
    default: return QStringLiteral("Erreur E/S %1").arg(systemError);
    }
}

int lastSystemError()
{
#ifdef Q_OS_WIN
    // The value is only meaningful read right after the failing call, before another call can
    // replace it.
    return int(GetLastError());
#else
    return errno;
#endif
}

void throwIoError(int systemError)
{
    throw Failure(Failure::Kind::InputOutput, ioErrorText(systemError));
}

} // namespace ombrelis
