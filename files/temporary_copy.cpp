#include "files/temporary_copy.h"

#include "files/entry_status.h"
#include "base/failure.h"
#include "files/file_identity.h"
#include "files/io_error.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>

namespace ombrelis {

namespace {

// Long enough to tell copies apart, short enough that a copy of a name of
// 255 bytes, with its prefix, number and letters, still has a name the
// system takes.
constexpr qsizetype KeptNameBytes = 180;
constexpr int RandomLetters = 6;
// Names taken by other copies before one is free: far more than saves
// running together ever take.
constexpr int MaxNamesTried = 100;

QByteArray copyPrefix(const QByteArray &name)
{
    return '.' + name.left(KeptNameBytes) + ".ombrelis-";
}

QByteArray copyName(const QByteArray &name)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix;
    for (int i = 0; i < RandomLetters; ++i)
        suffix += alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))];
    return copyPrefix(name) + QByteArray::number(::getpid()) + '-' + suffix;
}

// The process that wrote the copy of that name; 0 when the name is not one
// of ours.
pid_t writerOf(const QByteArray &entry, const QByteArray &prefix)
{
    if (!entry.startsWith(prefix))
        return 0;
    const QList<QByteArray> parts = entry.mid(prefix.size()).split('-');
    if (parts.size() != 2 || parts[1].size() != RandomLetters)
        return 0;
    bool ok = false;
    const qlonglong pid = parts[0].toLongLong(&ok);
    return ok && pid > 0 && pid <= INT_MAX ? pid_t(pid) : 0;
}

// No process of that number here, and no lock on the copy: a writer in
// another PID namespace (a container sharing the directory) still holds its
// lock.
bool abandoned(const SaveTarget &target, const char *entry, pid_t writer)
{
    if (::kill(writer, 0) == 0 || errno != ESRCH)
        return false;
    const Descriptor copy(::openat(target.directory.get(), entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (copy.get() < 0 || ::fstat(copy.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const bool ours = status.st_uid == ::geteuid() || (target.existing && status.st_uid == target.existing->st_uid);
    return ours && ::flock(copy.get(), LOCK_EX | LOCK_NB) == 0;
}

// 0 once renamed, or the system's error. Never over another entry where the
// system can tell (NFS and CIFS cannot, and refuse the flag).
int renameToFreeName(int directory, const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(directory, from.constData(), directory, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    return ::renameat(directory, from.constData(), directory, to.constData()) == 0 ? 0 : errno;
}

int renameOver(int directory, const QByteArray &from, const QByteArray &to)
{
    return ::renameat(directory, from.constData(), directory, to.constData()) == 0 ? 0 : errno;
}

} // namespace

std::unique_ptr<TemporaryCopy> TemporaryCopy::beside(const SaveTarget &target)
{
    std::unique_ptr<TemporaryCopy> copy(new TemporaryCopy(target));
    return copy->create(target) ? std::move(copy) : nullptr;
}

TemporaryCopy::TemporaryCopy(const SaveTarget &target)
    : m_directory(::fcntl(target.directory.get(), F_DUPFD_CLOEXEC, 0))
{
    if (m_directory.get() < 0)
        throwSystemFault(errno);
}

// A read-only file system takes no new file, but no write in place either:
// its error is the one reported.
bool TemporaryCopy::create(const SaveTarget &target)
{
    for (int attempt = 0; m_fd.get() < 0; ++attempt) {
        m_name = copyName(target.name);
        m_fd.reset(::openat(m_directory.get(), m_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            0600));
        if (m_fd.get() < 0 && (errno == EACCES || errno == EPERM))
            return false;
        if (m_fd.get() < 0 && (errno != EEXIST || attempt == MaxNamesTried))
            throwSystemFault(errno);
    }
    ::flock(m_fd.get(), LOCK_EX | LOCK_NB);
    return true;
}

// Whoever may write the directory may have put another file under the
// copy's name: that one is not removed.
TemporaryCopy::~TemporaryCopy()
{
    if (m_named && holdsTheCopy())
        ::unlinkat(m_directory.get(), m_name.constData(), 0);
}

bool TemporaryCopy::holdsTheCopy() const
{
    struct stat named;
    struct stat copy;
    return ::fstatat(m_directory.get(), m_name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && ::fstat(m_fd.get(), &copy) == 0 && sameFile(named, copy);
}

bool TemporaryCopy::isBeside(const SaveTarget &target) const
{
    struct stat ours;
    struct stat theirs;
    return ::fstat(m_directory.get(), &ours) == 0 && ::fstat(target.directory.get(), &theirs) == 0
        && sameFile(ours, theirs);
}

void TemporaryCopy::write(const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(m_fd.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno != EINTR)
            throwSystemFault(errno);
        done += std::max<ssize_t>(written, 0);
    }
}

TemporaryCopy::Rename TemporaryCopy::takePlaceOf(const SaveTarget &target)
{
    // Another file put under the copy's name would take the target's place.
    if (!holdsTheCopy())
        throwCopyReplaced(target);
    const int directory = m_directory.get();
    const int error = target.existing ? renameOver(directory, m_name, target.name)
                                      : renameToFreeName(directory, m_name, target.name);
    if (error == EEXIST)
        return Rename::NameTaken;
    if (error != 0)
        throwSystemFault(error);
    m_named = false;
    return Rename::Done;
}

void TemporaryCopy::throwCopyReplaced(const SaveTarget &target) const
{
    throw Failure(Failure::Kind::InputOutput,
                  QStringLiteral("%1 n'est pas remplacé : sa copie %2 a été remplacée pendant l'enregistrement par un "
                                 "autre fichier, laissé sous ce nom")
                      .arg(target.shownPath, QFile::decodeName(m_name)));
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
        if (writer != 0 && abandoned(target, entry->d_name, writer))
            ::unlinkat(target.directory.get(), entry->d_name, 0);
    }
    ::closedir(entries);
}

} // namespace ombrelis
