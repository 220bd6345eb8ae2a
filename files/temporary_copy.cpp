#include "files/temporary_copy.h"

#include "base/failure.h"
#include "files/file_identity.h"
#include "files/io_error.h"

#include <QFile>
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
// 255 bytes, with its number, its letters and two inode numbers in
// hexadecimal, still has a name the system takes.
constexpr qsizetype KeptNameBytes = 180;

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

QByteArray hexadecimal(ino_t inode)
{
    return QByteArray::number(quint64(inode), 16);
}

// What a copy's name says of it: the process that wrote it and, once it was
// named for an exchange, the two files that may bear that name: the copy
// itself, or the file checked that the exchange put there.
struct CopyName
{
    pid_t writer = 0; // 0 when the name is not one of ours
    QList<quint64> inodes;
};

CopyName copyNameOf(const QByteArray &entry, const QByteArray &prefix)
{
    if (!entry.startsWith(prefix))
        return {};
    const QList<QByteArray> parts = entry.mid(prefix.size()).split('-');
    const QList<QByteArray> named = parts.value(1).split('.');
    if (parts.size() != 2 || named[0].size() != 6 || (named.size() != 1 && named.size() != 3))
        return {};
    bool ok = false;
    const qlonglong pid = parts[0].toLongLong(&ok);
    if (!ok || pid <= 0 || pid > INT_MAX)
        return {};
    CopyName name{pid_t(pid), {}};
    for (qsizetype i = 1; i < named.size(); ++i) {
        name.inodes << named[i].toULongLong(&ok, 16);
        if (!ok)
            return {};
    }
    return name;
}

// No process of that number here, and no lock on the copy: a writer in
// another PID namespace (a container sharing the directory) still holds its
// lock. An exchange that could not be undone, or whose writer was killed
// before the undo, leaves another file under the copy's name: one whose
// inode the name does not give is not the copy's, and is kept.
bool abandoned(const SaveTarget &target, const char *entry, const CopyName &name)
{
    if (::kill(name.writer, 0) == 0 || errno != ESRCH)
        return false;
    const Descriptor copy(::openat(target.directory.get(), entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (copy.get() < 0 || ::fstat(copy.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    if (!name.inodes.isEmpty() && !name.inodes.contains(quint64(status.st_ino)))
        return false;
    const bool ours = status.st_uid == ::geteuid() || (target.existing && status.st_uid == target.existing->st_uid);
    return ours && ::flock(copy.get(), LOCK_EX | LOCK_NB) == 0;
}

// Renames within the copy's directory, never over another entry where the
// system can tell (NFS and CIFS cannot).
int renameFree(int directory, const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(directory, from.constData(), directory, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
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
        m_createdName = copyName(target.name);
        m_name = m_createdName;
        m_fd.reset(::openat(m_directory.get(), m_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            0600));
        if (m_fd.get() < 0 && (errno == EACCES || errno == EPERM))
            return false;
        if (m_fd.get() < 0 && (errno != EEXIST || attempt == 100))
            throwSystemFault(errno);
    }
    ::flock(m_fd.get(), LOCK_EX | LOCK_NB);
    return true;
}

// Another save undoing its exchange may have put its own copy under our name.
TemporaryCopy::~TemporaryCopy()
{
    if (m_named && holdsTheCopy(m_name))
        ::unlinkat(m_directory.get(), m_name.constData(), 0);
}

bool TemporaryCopy::holdsTheCopy(const QByteArray &name) const
{
    struct stat named;
    struct stat copy;
    return ::fstatat(m_directory.get(), name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && ::fstat(m_fd.get(), &copy) == 0 && sameFile(named, copy);
}

// Whether the target's name still names what was checked: that file, with
// the attributes the copy was given, or nothing.
bool TemporaryCopy::stands(const SaveTarget &target, const std::optional<struct stat> &given) const
{
    struct stat standing;
    const bool taken = ::fstatat(m_directory.get(), target.name.constData(), &standing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!taken && errno != ENOENT)
        throwSystemFault(errno);
    if (!taken)
        return !target.existing;
    return target.existing && sameFile(standing, *target.existing) && given && sameAttributes(standing, *given);
}

// Named for its exchange with the checked file, the copy's name says which
// two files may bear it once the writer is gone: the next save then tells
// the copy, or the file checked, from a file another put in the target's
// place, which the exchange would leave there.
void TemporaryCopy::nameForExchange(const SaveTarget &target)
{
    struct stat copy;
    if (::fstat(m_fd.get(), &copy) != 0)
        throwSystemFault(errno);
    const QByteArray name =
        m_createdName + '.' + hexadecimal(copy.st_ino) + '.' + hexadecimal(target.existing->st_ino);
    if (name == m_name)
        return;
    if (const int error = renameFree(m_directory.get(), m_name, name))
        throwSystemFault(error);
    m_name = name;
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

// Renaming over the name would replace whatever stands there by then. The
// copy takes a free name only (RENAME_NOREPLACE), or is exchanged with the
// file standing there (RENAME_EXCHANGE), which is put back when it is not
// the one checked.
bool TemporaryCopy::replace(const SaveTarget &target, const std::optional<struct stat> &given)
{
    if (target.existing)
        nameForExchange(target);
    // Another file put under the copy's name would take the target's place.
    if (!holdsTheCopy(m_name))
        throwCopyReplaced(target);
    // An exchange found wrong and undone would show this copy in the target's
    // place for a moment, and send other saves running together back to
    // their check: a name that no longer names what was checked is left
    // alone.
    if (!stands(target, given))
        return false;
    const unsigned flags = target.existing ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (::renameat2(m_directory.get(), m_name.constData(), m_directory.get(), target.name.constData(), flags) == 0) {
        m_named = false;
        return !target.existing || keepIfChecked(target, *given);
    }
    if (errno == EEXIST || errno == ENOENT)
        return false;
    if (errno != EINVAL && errno != ENOSYS)
        throwSystemFault(errno);
    // A file system that knows neither (NFS, CIFS) has the name renamed over,
    // just after it was looked at again: only an entry put there in that
    // instant is replaced unchecked.
    if (!stands(target, given))
        return false;
    if (::renameat(m_directory.get(), m_name.constData(), m_directory.get(), target.name.constData()) != 0)
        throwSystemFault(errno);
    m_named = false;
    return true;
}

// Exchanged, the file replaced bears the copy's name. It goes if it is the
// one checked, or one the copy could have replaced as well, showing the
// same mode and owner: a regular file with the attributes the copy was
// given, as another save running together leaves. Any other is put back if
// the copy still stands in its place. Should that fail, its new name is the
// only one it has: it is kept, and the user told where.
bool TemporaryCopy::keepIfChecked(const SaveTarget &target, const struct stat &given)
{
    struct stat replaced;
    const bool replaceable = ::fstatat(m_directory.get(), m_name.constData(), &replaced, AT_SYMLINK_NOFOLLOW) == 0
        && (sameFile(replaced, *target.existing) || (S_ISREG(replaced.st_mode) && sameOwnerAndMode(replaced, given)));
    if (replaceable) {
        ::unlinkat(m_directory.get(), m_name.constData(), 0);
        return true;
    }
    if (!holdsTheCopy(target.name))
        throwNotPutBack(target, QStringLiteral("un autre fichier y a pris la place de la copie"));
    if (::renameat2(m_directory.get(), m_name.constData(), m_directory.get(), target.name.constData(),
                    RENAME_EXCHANGE) != 0)
        throwNotPutBack(target, ioErrorText(errno));
    m_named = true;
    // What came back is what stood in the target's place at the undoing: a
    // file put there over the copy is no copy of ours.
    if (!holdsTheCopy(m_name))
        throwCopyReplaced(target);
    return false;
}

void TemporaryCopy::throwNotPutBack(const SaveTarget &target, const QString &why) const
{
    throw Failure(Failure::Kind::InputOutput,
                  QStringLiteral("%1 a changé pendant l'enregistrement, et le fichier venu à sa place n'a pu y être "
                                 "remis : il porte le nom %2 : %3")
                      .arg(target.shownPath, QFile::decodeName(m_name), why));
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
        const CopyName name = copyNameOf(QByteArray(entry->d_name), prefix);
        if (name.writer != 0 && abandoned(target, entry->d_name, name))
            ::unlinkat(target.directory.get(), entry->d_name, 0);
    }
    ::closedir(entries);
}

} // namespace ombrelis
