#include "core/atomic_save.h"

#include "core/io_error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtGlobal>

#include <cerrno>
#include <climits>
#include <optional>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ombrelis {

namespace {

#if defined(Q_OS_UNIX)

struct Target
{
    QString path;
    std::optional<struct stat> existing;
};

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// A link is followed only when it is the user's own or the directory
// owner's. Anyone else who could plant one (in a sticky world-writable
// directory such as /tmp, or a directory shared with a group) would make the
// user, root perhaps, replace a file that they may not write themselves; Linux
// refuses such links in sticky directories (fs.protected_symlinks) for the
// same reason.
bool mayFollow(const QString &link, const struct stat &status)
{
    struct stat directory;
    if (::stat(nativePath(QFileInfo(link).path()).constData(), &directory) != 0)
        throwIoError(errno);
    return status.st_uid == ::geteuid() || status.st_uid == directory.st_uid;
}

// Where a link leads, as the system resolves it: relative to the link's
// directory, with ".." left to the system rather than folded away.
QString linkTarget(const QString &link)
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(nativePath(link).constData(), target.data(), size_t(target.size()));
    if (length < 0)
        throwIoError(errno);
    target.truncate(length);
    const QString decoded = QFile::decodeName(target);
    return decoded.startsWith(u'/') ? decoded : QFileInfo(link).path() + u'/' + decoded;
}

// The file the save replaces or creates: path, or the end of the links it
// leads through, each checked as the system would before following it.
Target resolvedTarget(const QString &path)
{
    constexpr int MaxLinks = 40; // as Linux, before it gives up with ELOOP
    QString current = path;
    for (int links = 0; links <= MaxLinks; ++links) {
        struct stat status;
        if (::lstat(nativePath(current).constData(), &status) != 0) {
            if (errno == ENOENT)
                return {current, std::nullopt};
            throwIoError(errno);
        }
        if (!S_ISLNK(status.st_mode))
            return {current, status};
        if (!mayFollow(current, status))
            throwAccessDenied();
        current = linkTarget(current);
    }
    throwIoError(ELOOP);
}

// Only a regular file is replaced: renaming over a device, a FIFO or a socket
// would cut off whoever uses it. A file without any write permission is kept
// even from root, who may write anything; and one the user may not write is
// not swapped behind its back by a rename in a directory they may write.
Target replaceableTarget(const QString &path)
{
    Target target = resolvedTarget(path);
    if (!target.existing)
        return target;
    const mode_t mode = target.existing->st_mode;
    if (!S_ISREG(mode) || (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throwAccessDenied();
    if (::faccessat(AT_FDCWD, nativePath(target.path).constData(), W_OK, AT_EACCESS) != 0)
        throwIoError(errno);
    return target;
}

// QSaveFile copies the permissions as Qt sees them, which for root adds the
// owner's write bit and for anyone drops the set-id and sticky bits; the old
// mode is copied as it was, and the owner and group where the system lets us.
void keepModeAndOwner(const QSaveFile &file, const Target &target)
{
    if (!target.existing)
        return;
    const struct stat &old = *target.existing;
    const bool ownerKept = ::fchown(file.handle(), old.st_uid, old.st_gid) == 0;
    // Set-user and set-group bits belong with the owner they were set for.
    const mode_t mode = old.st_mode & (ownerKept ? 07777 : 01777);
    if (::fchmod(file.handle(), mode) != 0)
        throwIoError(errno);
}

// 0 once fd is on the disk, or the system's error; EINVAL is a file system
// that cannot sync, where there is nothing more to do.
int syncError(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

// QSaveFile::commit() syncs too but renames even when the sync failed; a file
// that may not have reached the disk must not replace one that has.
void syncBeforeReplacing(const QSaveFile &file)
{
    if (const int error = syncError(file.handle()))
        throwIoError(error);
}

// The rename lasts only once its directory is synced. A directory that cannot
// be opened for reading (write and search rights only) cannot be, and the
// save stands without it.
void syncDirectoryOf(const Target &target)
{
    const int fd = ::open(nativePath(QFileInfo(target.path).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const int error = syncError(fd);
    ::close(fd);
    if (error)
        throwIoError(error);
}

#else

struct Target
{
    QString path;
};

// QSaveFile follows links itself; the kind of file and the right to write it
// are checked here.
Target replaceableTarget(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && (!info.isFile() || !info.isWritable()))
        throwAccessDenied();
    return {path};
}

// QSaveFile copies the permissions and QSaveFile::commit() flushes the file
// to the disk; Windows has no directory to sync.
void keepModeAndOwner(const QSaveFile &, const Target &) {}
void syncBeforeReplacing(const QSaveFile &) {}
void syncDirectoryOf(const Target &) {}

#endif

} // namespace

void saveAtomically(const QByteArray &bytes, const QString &path)
{
    // Qt would only warn in English and the system would say "not found".
    if (path.isEmpty() || path.contains(QChar::Null))
        throwBadFileName();
    const Target target = replaceableTarget(path);

    QSaveFile file(target.path);
    if (!file.open(QIODevice::WriteOnly))
        throwIoError(lastSystemError());
    // On any failure below the destructor removes the temporary file.
    keepModeAndOwner(file, target);
    if (file.write(bytes) != bytes.size() || !file.flush())
        throwIoError(lastSystemError());
    syncBeforeReplacing(file);
    if (!file.commit())
        throwIoError(lastSystemError());
    syncDirectoryOf(target);
}

} // namespace ombrelis
