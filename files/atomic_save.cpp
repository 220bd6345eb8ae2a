#include "files/atomic_save.h"

#include "files/failure.h"
#include "files/io_error.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include "files/save_target.h"
#include "files/temporary_copy.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace ombrelis {

namespace {

#if defined(Q_OS_LINUX)

// How many times a save starts again when the target changed between its
// check and its replacement, before it gives up.
constexpr int MaxAttempts = 5;

// 0 once fd is on the disk, or the system's error; EINVAL is a file system
// that cannot sync, where there is nothing more to do.
int syncError(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

mode_t creationMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The replaced file's mode, owner and group, where the system lets us give
// the owner back; a new file gets the usual mode.
int keepModeAndOwner(int fd, const SaveTarget &target)
{
    if (!target.existing)
        return ::fchmod(fd, creationMode()) == 0 ? 0 : errno;
    const struct stat &old = *target.existing;
    const bool ownerKept = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    // Set-user and set-group bits belong with the owner they were set for.
    const mode_t mode = old.st_mode & (ownerKept ? 07777 : 01777);
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

// The rename lasts only once its directory is synced. A directory that
// cannot be opened for reading (write and search rights only) cannot be, and
// the save stands without it.
int directorySyncError(const SaveTarget &target)
{
    const Descriptor fd(::openat(target.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() < 0 ? 0 : syncError(fd.get());
}

// Once the copy has taken the target's place, the new file is there: a
// failure then must say so.
[[noreturn]] void throwReplacedBut(const SaveTarget &target, const QString &what, int systemError)
{
    throw Failure(Failure::Kind::InputOutput,
                  QStringLiteral("%1 est remplacé, mais %2 : %3").arg(target.shownPath, what, ioErrorText(systemError)));
}

// One attempt: false when the target changed since it was checked, and
// nothing was replaced.
bool saveOnce(const QByteArray &bytes, const SaveTarget &target)
{
    removeStaleCopies(target);
    TemporaryCopy copy(target);
    copy.write(bytes);
    // A copy that may not have reached the disk must not replace a file that has.
    if (const int error = syncError(copy.fd()))
        throwIoError(error);
    if (!copy.replace(target))
        return false;
    // The mode is given only now, so that no copy is ever readable by others
    // before it is the file itself.
    if (const int error = keepModeAndOwner(copy.fd(), target))
        throwReplacedBut(target, QStringLiteral("son mode n'a pu être gardé"), error);
    if (const int error = directorySyncError(target))
        throwReplacedBut(target, QStringLiteral("son enregistrement sur le disque n'est pas confirmé"), error);
    return true;
}

void save(const QByteArray &bytes, const QString &path)
{
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        if (saveOnce(bytes, replaceableTarget(path)))
            return;
    }
    throw Failure(Failure::Kind::InputOutput,
                  QStringLiteral("%1 change sans cesse pendant l'enregistrement : il n'est pas remplacé").arg(path));
}

#else

// Elsewhere QSaveFile follows links itself and copies the permissions; the
// kind of file and the right to write it are checked here.
void save(const QByteArray &bytes, const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && (!info.isFile() || !info.isWritable()))
        throwAccessDenied();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throwIoError(lastSystemError());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throwIoError(lastSystemError());
}

#endif

} // namespace

void saveAtomically(const QByteArray &bytes, const QString &path)
{
    // The system would say "not found".
    if (path.isEmpty() || path.contains(QChar::Null))
        throwBadFileName();
    save(bytes, path);
}

} // namespace ombrelis
