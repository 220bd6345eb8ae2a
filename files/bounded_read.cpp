#include "files/bounded_read.h"

#include "files/failure.h"
#include "files/io_error.h"
#include "files/line_split.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ombrelis {

namespace {

#if defined(Q_OS_UNIX)
// O_NONBLOCK lets a FIFO without a writer open at once instead of waiting;
// the file's type, taken from the open descriptor, then decides.
int openRegularFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}
#endif

} // namespace

QString cannotOpenText(const QString &name)
{
    return QStringLiteral("Impossible d'ouvrir le fichier %1").arg(name);
}

std::unique_ptr<QFile> openForReading(const QString &path, const QString &cannotOpen)
{
    auto file = std::make_unique<QFile>();
    bool opened = false;
    if (!path.isEmpty()) {
#if defined(Q_OS_UNIX)
        const int fd = openRegularFile(path);
        opened = fd >= 0 && file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
#else
        file->setFileName(path);
        opened = QFileInfo(path).isFile() && file->open(QIODevice::ReadOnly);
#endif
    }
    if (!opened)
        throw Failure(Failure::Kind::InputOutput, cannotOpen);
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
        throwIoError(lastSystemError());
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
        throwIoError(lastSystemError());
    return splitLines(bytes).value(0);
}

} // namespace ombrelis
