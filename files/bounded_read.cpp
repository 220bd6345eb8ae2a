#include "files/bounded_read.h"

#include "base/failure.h"
#include "base/line_split.h"
#include "files/io_error.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <cerrno>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ombrelis {

namespace {

[[noreturn]] void throwCannotOpen(const QString &cannotOpen, const QString &why)
{
    throw Failure(Failure::Kind::InputOutput, fileFailureText(cannotOpen, why));
}

#if defined(Q_OS_UNIX)
// O_NONBLOCK lets a FIFO without a writer open at once instead of waiting;
// the file's type, taken from the open descriptor, then decides.
int openRegularFile(const QString &path, const QString &cannotOpen)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        throwCannotOpen(cannotOpen, error == ENOENT || error == ENOTDIR ? missingFileText(path) : ioErrorText(error));
    }
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        throwCannotOpen(cannotOpen, ioErrorText(error));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        throwCannotOpen(cannotOpen, notRegularFileText(path, status.st_mode));
    }
    return fd;
}
#endif

// Reads end in the middle of a file only when the system fails them. A file
// opened from its descriptor has no name of its own: openForReading keeps it
// as the object's name, and standard input has neither.
[[noreturn]] void throwReadFailure(const QFile &file)
{
    const int error = lastSystemError();
    const QString name = file.objectName().isEmpty() ? file.fileName() : file.objectName();
    throw Failure(Failure::Kind::InputOutput, fileFailureText(cannotReadText(name), ioErrorText(error)));
}

} // namespace

QString cannotOpenText(const QString &name)
{
    return QStringLiteral("Impossible d'ouvrir le fichier %1").arg(name);
}

// The file keeps its name, so that a read that fails later says which file.
std::unique_ptr<QFile> openForReading(const QString &path, const QString &cannotOpen)
{
    if (path.isEmpty())
        throwCannotOpen(cannotOpen, QStringLiteral("aucun nom de fichier n'est donné"));
    auto file = std::make_unique<QFile>(path);
    file->setObjectName(path);
#if defined(Q_OS_UNIX)
    const int fd = openRegularFile(path, cannotOpen);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throwCannotOpen(cannotOpen, ioErrorText(lastSystemError()));
#else
    const QFileInfo info(path);
    if (!info.exists())
        throwCannotOpen(cannotOpen, missingFileText(path));
    if (!info.isFile())
        throwCannotOpen(cannotOpen, notRegularFileText(path, 0));
    if (!file->open(QIODevice::ReadOnly))
        throwCannotOpen(cannotOpen, ioErrorText(lastSystemError()));
#endif
    return file;
}

QByteArray readAtMost(QFile &file, qint64 bound, const QString &tooLarge)
{
    // A pipe gives what its writer has written so far: read on to its end.
    QByteArray bytes;
    while (bytes.size() <= bound) {
        const QByteArray chunk = file.read(bound + 1 - bytes.size());
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (file.error() != QFileDevice::NoError)
        throwReadFailure(file);
    if (bytes.size() > bound)
        throw Failure(Failure::Kind::TooLarge, tooLarge);
    return bytes;
}

QByteArray readFirstLine(QFile &file, qint64 bound)
{
    QByteArray bytes;
    while (bytes.size() < bound && !bytes.contains('\n') && !bytes.contains('\r')) {
        const QByteArray chunk = file.read(1);
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (file.error() != QFileDevice::NoError)
        throwReadFailure(file);
    return splitLines(bytes).value(0);
}

} // namespace ombrelis
