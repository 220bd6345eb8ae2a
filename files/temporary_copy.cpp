#include "files/temporary_copy.h"

#include "files/io_error.h"

#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>

namespace ombrelis {

namespace {

// Long enough to tell copies apart, short enough that a copy of a name of
// 255 bytes still has a name the system takes.
constexpr qsizetype KeptNameBytes = 200;

QByteArray copyPrefix(const QByteArray &name)
{
    return '.' + name.left(KeptNameBytes) + ".ombrelis-";
}

QByteArray copyName(const QByteArray &name)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix;
    for (int i = 0; i < 6; ++i)
        suffix += alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))];
    return copyPrefix(name) + QByteArray::number(::getpid()) + '-' + suffix;
}

// The process that wrote a copy, from its name; 0 when the name is not one
// of ours.
pid_t writerOf(const QByteArray &entry, const QByteArray &prefix)
{
    if (!entry.startsWith(prefix))
        return 0;
    const QList<QByteArray> parts = entry.mid(prefix.size()).split('-');
    bool ok = false;
    const qlonglong pid = parts.size() == 2 && parts[1].size() == 6 ? parts[0].toLongLong(&ok) : 0;
    return ok && pid > 0 && pid <= INT_MAX ? pid_t(pid) : 0;
}

// No process of that number here, and no lock on the copy: a writer in
// another PID namespace (a container sharing the directory) still holds its
// lock.
bool abandoned(int directory, const char *entry, pid_t writer)
{
    if (::kill(writer, 0) == 0 || errno != ESRCH)
        return false;
    const Descriptor copy(::openat(directory, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    return copy.get() >= 0 && ::fstat(copy.get(), &status) == 0 && S_ISREG(status.st_mode)
        && status.st_uid == ::geteuid() && ::flock(copy.get(), LOCK_EX | LOCK_NB) == 0;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

TemporaryCopy::TemporaryCopy(const SaveTarget &target)
    : m_directory(target.directory.get())
{
    for (int attempt = 0; m_fd.get() < 0; ++attempt) {
        m_name = copyName(target.name);
        m_fd.reset(::openat(m_directory, m_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            0600));
        if (m_fd.get() < 0 && (errno != EEXIST || attempt == 100))
            throwIoError(errno);
    }
    ::flock(m_fd.get(), LOCK_EX | LOCK_NB);
}

TemporaryCopy::~TemporaryCopy()
{
    if (!m_replaced)
        ::unlinkat(m_directory, m_name.constData(), 0);
}

void TemporaryCopy::write(const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(m_fd.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno != EINTR)
            throwIoError(errno);
        done += std::max<ssize_t>(written, 0);
    }
}

// Renaming over the name would replace whatever stands there by then. The
// copy takes a free name only (RENAME_NOREPLACE), or is exchanged with the
// file standing there (RENAME_EXCHANGE), which is put back when it is not
// the one checked. A file system that knows neither is renamed over.
bool TemporaryCopy::replace(const SaveTarget &target)
{
    const char *name = target.name.constData();
    if (!target.existing) {
        if (::renameat2(m_directory, m_name.constData(), m_directory, name, RENAME_NOREPLACE) == 0)
            return m_replaced = true;
        if (errno == EEXIST)
            return false;
    } else if (::renameat2(m_directory, m_name.constData(), m_directory, name, RENAME_EXCHANGE) == 0) {
        // The file replaced now bears the copy's name.
        struct stat replaced;
        if (::fstatat(m_directory, m_name.constData(), &replaced, AT_SYMLINK_NOFOLLOW) == 0
            && sameFile(replaced, *target.existing)) {
            ::unlinkat(m_directory, m_name.constData(), 0);
            return m_replaced = true;
        }
        ::renameat2(m_directory, m_name.constData(), m_directory, name, RENAME_EXCHANGE);
        return false;
    } else if (errno == ENOENT) {
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS)
        throwIoError(errno);
    if (::renameat(m_directory, m_name.constData(), m_directory, name) != 0)
        throwIoError(errno);
    return m_replaced = true;
}

void removeStaleCopies(const SaveTarget &target)
{
    const int listing = ::openat(target.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *entries = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    const QByteArray prefix = copyPrefix(target.name);
    while (const dirent *entry = ::readdir(entries)) {
        const pid_t writer = writerOf(QByteArray(entry->d_name), prefix);
        if (writer != 0 && abandoned(target.directory.get(), entry->d_name, writer))
            ::unlinkat(target.directory.get(), entry->d_name, 0);
    }
    ::closedir(entries);
}

} // namespace ombrelis
