#include "files/atomic_save.h"

#include "files/failure.h"
#include "files/io_error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ombrelis {

namespace {

#if defined(Q_OS_UNIX)

// Directories are opened only to name files relative to them; O_PATH needs no
// right to read them.
#if defined(O_PATH)
constexpr int DirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

constexpr int MaxLinks = 40; // as Linux, before it gives up with ELOOP

// A file descriptor closed with its owner.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(Descriptor &&other) noexcept : m_fd(other.release()) {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        reset(other.release());
        return *this;
    }
    ~Descriptor() { reset(); }
    Q_DISABLE_COPY(Descriptor)

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

Descriptor openDirectoryAt(int directory, const char *name)
{
    // O_NOFOLLOW: a component swapped for a link since it was looked at is
    // refused, never followed.
    Descriptor fd(::openat(directory, name, DirectoryFlags | O_NOFOLLOW));
    if (fd.get() < 0)
        throwIoError(errno);
    return fd;
}

struct stat statusOf(int fd)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        throwIoError(errno);
    return status;
}

// A link is followed only when it is the user's own or its directory
// owner's. Anyone else who could plant one (in a sticky world-writable
// directory such as /tmp, or a directory shared with a group) would make the
// user, root perhaps, replace a file that they may not write themselves;
// Linux refuses such links in sticky directories (fs.protected_symlinks) for
// the same reason. The rule holds for every link on the path.
void checkMayFollow(const struct stat &link, int directory)
{
    if (link.st_uid != ::geteuid() && link.st_uid != statusOf(directory).st_uid)
        throwAccessDenied();
}

QByteArray linkTarget(int directory, const QByteArray &name)
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlinkat(directory, name.constData(), target.data(), size_t(target.size()));
    if (length < 0)
        throwIoError(errno);
    target.truncate(length);
    return target;
}

// Where a path goes on from: the root for an absolute one, else directory.
Descriptor startOf(const QByteArray &path, int directory)
{
    return openDirectoryAt(directory, path.startsWith('/') ? "/" : ".");
}

Descriptor walk(Descriptor directory, const QByteArray &path, int &linksLeft);

// The directory named by one component of a path, inside directory; a link
// is followed by the rule above, as the system would follow it.
Descriptor stepInto(Descriptor directory, const QByteArray &component, int &linksLeft)
{
    if (component == "..")
        return openDirectoryAt(directory.get(), "..");
    struct stat status;
    if (::fstatat(directory.get(), component.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        throwIoError(errno);
    if (!S_ISLNK(status.st_mode))
        return openDirectoryAt(directory.get(), component.constData());
    if (--linksLeft < 0)
        throwIoError(ELOOP);
    checkMayFollow(status, directory.get());
    const QByteArray target = linkTarget(directory.get(), component);
    return walk(startOf(target, directory.get()), target, linksLeft);
}

// The directory a path names, from directory, one component at a time, so
// that no link is followed unchecked.
Descriptor walk(Descriptor directory, const QByteArray &path, int &linksLeft)
{
    for (const QByteArray &component : path.split('/')) {
        if (!component.isEmpty() && component != ".")
            directory = stepInto(std::move(directory), component, linksLeft);
    }
    return directory;
}

// The file a save replaces or creates: a name in a directory held open, so
// that what is checked is what is written. Every later step names the file
// relative to that directory.
struct Target
{
    Descriptor directory;
    QByteArray name;
    QString shownPath; // how failures name it
    std::optional<struct stat> existing;
};

void splitPath(const QByteArray &path, QByteArray &directory, QByteArray &name)
{
    const qsizetype slash = path.lastIndexOf('/');
    directory = slash < 0 ? QByteArray(".") : path.left(slash + 1);
    name = path.mid(slash + 1);
    // "dir/", "." or "..": a directory, not a file to replace.
    if (name.isEmpty() || name == "." || name == "..")
        throwIoError(EISDIR);
}

Target resolvedTarget(const QString &path)
{
    int linksLeft = MaxLinks;
    QByteArray directoryPath;
    Target target{Descriptor(), {}, path, std::nullopt};
    const QByteArray nativePath = QFile::encodeName(path);
    splitPath(nativePath, directoryPath, target.name);
    target.directory = walk(startOf(nativePath, AT_FDCWD), directoryPath, linksLeft);
    for (;;) {
        struct stat status;
        if (::fstatat(target.directory.get(), target.name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                return target;
            throwIoError(errno);
        }
        if (!S_ISLNK(status.st_mode)) {
            target.existing = status;
            return target;
        }
        if (--linksLeft < 0)
            throwIoError(ELOOP);
        checkMayFollow(status, target.directory.get());
        const QByteArray link = linkTarget(target.directory.get(), target.name);
        splitPath(link, directoryPath, target.name);
        target.directory = walk(startOf(link, target.directory.get()), directoryPath, linksLeft);
    }
}

// Only a regular file is replaced: renaming over a device, a FIFO or a socket
// would cut off whoever uses it. A file without any write permission is kept
// even from root, who may write anything; one the user may not write is not
// swapped behind its back by a rename in a directory they may write; and in
// a sticky world-writable directory, a file of another user (but the
// directory's owner) is theirs, as Linux's fs.protected_regular has it:
// replacing it would hand them what is written.
Target replaceableTarget(const QString &path)
{
    Target target = resolvedTarget(path);
    if (!target.existing)
        return target;
    const struct stat &file = *target.existing;
    if (!S_ISREG(file.st_mode) || (file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throwAccessDenied();
    const struct stat directory = statusOf(target.directory.get());
    const bool shared = (directory.st_mode & S_ISVTX) && (directory.st_mode & S_IWOTH);
    if (shared && file.st_uid != ::geteuid() && file.st_uid != directory.st_uid)
        throwAccessDenied();
    if (::faccessat(target.directory.get(), target.name.constData(), W_OK, AT_EACCESS) != 0)
        throwIoError(errno);
    return target;
}

// The temporary copies of a name: ".NAME.ombrelis-PID-XXXXXX" beside it.
QByteArray temporaryPrefix(const QByteArray &name)
{
    return '.' + name + ".ombrelis-";
}

// The process that wrote a temporary copy, from its name; 0 when the name is
// not one of ours.
pid_t writerOf(const QByteArray &entry, const QByteArray &prefix)
{
    if (!entry.startsWith(prefix))
        return 0;
    const QList<QByteArray> parts = entry.mid(prefix.size()).split('-');
    bool ok = false;
    const qlonglong pid = parts.size() == 2 && parts[1].size() == 6 ? parts[0].toLongLong(&ok) : 0;
    return ok && pid > 0 && pid <= INT_MAX ? pid_t(pid) : 0;
}

// A save killed before its rename leaves its temporary copy: the next save
// in that directory removes those of our naming whose writer is gone, that
// are the user's own and regular files. A directory that cannot be read is
// left as it is.
void removeStaleCopies(const Target &target)
{
    const int listing = ::openat(target.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *entries = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    const QByteArray prefix = temporaryPrefix(target.name);
    while (const dirent *entry = ::readdir(entries)) {
        const pid_t writer = writerOf(QByteArray(entry->d_name), prefix);
        struct stat status;
        if (writer == 0 || ::kill(writer, 0) == 0 || errno != ESRCH)
            continue;
        if (::fstatat(target.directory.get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
            ::unlinkat(target.directory.get(), entry->d_name, 0);
    }
    ::closedir(entries);
}

QByteArray temporaryName(const QByteArray &name)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix;
    for (int i = 0; i < 6; ++i)
        suffix += alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))];
    return temporaryPrefix(name) + QByteArray::number(::getpid()) + '-' + suffix;
}

// A temporary copy beside the target, readable by the user alone until it
// has replaced the target, and removed unless it did.
class TemporaryCopy
{
public:
    explicit TemporaryCopy(const Target &target)
        : m_directory(target.directory.get())
    {
        for (int attempt = 0; m_fd.get() < 0; ++attempt) {
            m_name = temporaryName(target.name);
            m_fd.reset(::openat(m_directory, m_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                0600));
            if (m_fd.get() < 0 && (errno != EEXIST || attempt == 100))
                throwIoError(errno);
        }
    }
    ~TemporaryCopy()
    {
        if (!m_renamed)
            ::unlinkat(m_directory, m_name.constData(), 0);
    }
    Q_DISABLE_COPY_MOVE(TemporaryCopy)

    int fd() const { return m_fd.get(); }

    void write(const QByteArray &bytes)
    {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t written = ::write(m_fd.get(), bytes.constData() + done, size_t(bytes.size() - done));
            if (written < 0 && errno != EINTR)
                throwIoError(errno);
            done += std::max<ssize_t>(written, 0);
        }
    }

    void replace(const Target &target)
    {
        if (::renameat(m_directory, m_name.constData(), m_directory, target.name.constData()) != 0)
            throwIoError(errno);
        m_renamed = true;
    }

private:
    int m_directory;
    QByteArray m_name;
    Descriptor m_fd;
    bool m_renamed = false;
};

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
int keepModeAndOwner(int fd, const Target &target)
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
int directorySyncError(const Target &target)
{
    const Descriptor fd(::openat(target.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() < 0 ? 0 : syncError(fd.get());
}

// After the rename the new file is in place: a failure then must say so.
[[noreturn]] void throwReplacedButUnconfirmed(const Target &target, int systemError)
{
    throw Failure(Failure::Kind::InputOutput,
                  QStringLiteral("%1 est remplacé, mais son enregistrement sur le disque n'est pas confirmé : %2")
                      .arg(target.shownPath, ioErrorText(systemError)));
}

void save(const QByteArray &bytes, const QString &path)
{
    const Target target = replaceableTarget(path);
    removeStaleCopies(target);
    TemporaryCopy copy(target);
    copy.write(bytes);
    // A copy that may not have reached the disk must not replace a file that has.
    if (const int error = syncError(copy.fd()))
        throwIoError(error);
    copy.replace(target);
    // The mode is given only now, so that no copy is ever readable by others
    // before it is the file itself.
    if (const int error = keepModeAndOwner(copy.fd(), target))
        throwReplacedButUnconfirmed(target, error);
    if (const int error = directorySyncError(target))
        throwReplacedButUnconfirmed(target, error);
}

#else

// QSaveFile follows links itself and copies the permissions; the kind of
// file and the right to write it are checked here. Windows has no directory
// to sync.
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
