#include "files/save_target.h"

#include "files/entry_status.h"
#include "files/io_error.h"
#include "files/save_steps.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdio>

#include <fcntl.h>

namespace ombrelis {

namespace {

// Entries are opened only to name files relative to them, or to look at
// them: O_PATH needs no right to read them, and opens a link itself.
constexpr int EntryFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;

constexpr int MaxLinks = 40; // as Linux, before it gives up with ELOOP

// An entry of a directory held open, as failures name it.
QString entryName(int directory, const QByteArray &name)
{
    const QString path = directoryName(directory);
    return path.endsWith(u'/') ? path + QFile::decodeName(name) : path + u'/' + QFile::decodeName(name);
}

// An entry of a directory, opened as it stands: a link is the link itself.
// Nothing when it does not exist.
std::optional<Descriptor> openEntry(int directory, const QByteArray &name)
{
    Descriptor fd(::openat(directory, name.constData(), EntryFlags));
    if (fd.get() >= 0)
        return fd;
    if (errno == ENOENT)
        return std::nullopt;
    throwSystemFault(errno);
}

// A link is followed only when it is the user's own or its directory
// owner's. Anyone else who could plant one (in a sticky world-writable
// directory such as /tmp, or a directory shared with a group) would make the
// user, root perhaps, replace a file that they may not write themselves;
// Linux refuses such links in sticky directories (fs.protected_symlinks) for
// the same reason. The rule holds for every link on the path. The target is
// read from the link opened, so that a link swapped in after its owner was
// checked is not the one followed.
QByteArray followedLink(const Descriptor &link, int directory, const QByteArray &name, int &linksLeft)
{
    reached(SaveStep::LinkOpened);
    if (--linksLeft < 0)
        throwSystemFault(ELOOP);
    const uid_t owner = statusOf(link.get()).st_uid;
    if (owner != ::geteuid() && owner != statusOf(directory).st_uid) {
        throwFileFault(QStringLiteral("le lien %1 appartient à un autre utilisateur : il n'est pas suivi")
                           .arg(entryName(directory, name)));
    }
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlinkat(link.get(), "", target.data(), size_t(target.size()));
    if (length < 0)
        throwSystemFault(errno);
    target.truncate(length);
    return target;
}

// Where a path goes on from: the root for an absolute one, else directory.
Descriptor startOf(const QByteArray &path, int directory)
{
    Descriptor fd(::openat(directory, path.startsWith('/') ? "/" : ".", EntryFlags | O_DIRECTORY));
    if (fd.get() < 0)
        throwSystemFault(errno);
    return fd;
}

Descriptor walk(Descriptor directory, const QByteArray &path, int &linksLeft);

// The directory named by one component of a path, inside directory; a link
// is followed by the rule above, as the system would follow it.
Descriptor stepInto(Descriptor directory, const QByteArray &component, int &linksLeft)
{
    std::optional<Descriptor> entry = openEntry(directory.get(), component);
    if (!entry)
        throwFileFault(QStringLiteral("le dossier %1 n'existe pas").arg(entryName(directory.get(), component)));
    const struct stat status = statusOf(entry->get());
    if (S_ISDIR(status.st_mode))
        return std::move(*entry);
    if (!S_ISLNK(status.st_mode))
        throwFileFault(QStringLiteral("%1 n'est pas un dossier").arg(entryName(directory.get(), component)));
    const QByteArray target = followedLink(*entry, directory.get(), component, linksLeft);
    return walk(startOf(target, directory.get()), target, linksLeft);
}

// The directory a path names, from directory, one component at a time, so
// that no link is followed unchecked. ".." goes up from where the walk
// stands, as the system's own walk does.
Descriptor walk(Descriptor directory, const QByteArray &path, int &linksLeft)
{
    for (const QByteArray &component : path.split('/')) {
        if (!component.isEmpty() && component != ".")
            directory = stepInto(std::move(directory), component, linksLeft);
    }
    return directory;
}

void splitPath(const QByteArray &path, QByteArray &directory, QByteArray &name)
{
    const qsizetype slash = path.lastIndexOf('/');
    directory = slash < 0 ? QByteArray(".") : path.left(slash + 1);
    name = path.mid(slash + 1);
    // "dir/", "." or "..": a directory, not a file to replace.
    if (name.isEmpty() || name == "." || name == "..")
        throwSystemFault(EISDIR);
}

SaveTarget resolvedTarget(const QString &path)
{
    int linksLeft = MaxLinks;
    QByteArray directoryPath;
    SaveTarget target{Descriptor(), {}, path, std::nullopt, Descriptor()};
    const QByteArray nativePath = QFile::encodeName(path);
    splitPath(nativePath, directoryPath, target.name);
    target.directory = walk(startOf(nativePath, AT_FDCWD), directoryPath, linksLeft);
    for (;;) {
        std::optional<Descriptor> entry = openEntry(target.directory.get(), target.name);
        if (!entry)
            return target;
        const struct stat status = statusOf(entry->get());
        if (!S_ISLNK(status.st_mode)) {
            target.existing = status;
            target.held = std::move(*entry);
            return target;
        }
        const QByteArray link = followedLink(*entry, target.directory.get(), target.name, linksLeft);
        splitPath(link, directoryPath, target.name);
        target.directory = walk(startOf(link, target.directory.get()), directoryPath, linksLeft);
    }
}

} // namespace

// Only a regular file is replaced: renaming over a device, a FIFO or a socket
// would cut off whoever uses it. A file without any write permission is kept
// even from root, who may write anything; one the user may not write is not
// swapped behind its back by a rename in a directory they may write; and in
// a sticky world-writable directory, a file of another user (but the
// directory's owner) is theirs, as Linux's fs.protected_regular has it:
// replacing it would hand them what is written.
SaveTarget replaceableTarget(const QString &path)
{
    SaveTarget target = resolvedTarget(path);
    if (!target.existing)
        return target;
    const struct stat &file = *target.existing;
    if (!S_ISREG(file.st_mode))
        throwFileFault(notRegularFileText(path, file.st_mode));
    if ((file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throwFileFault(QStringLiteral("le fichier est en lecture seule"));
    const struct stat directory = statusOf(target.directory.get());
    const bool shared = (directory.st_mode & S_ISVTX) && (directory.st_mode & S_IWOTH);
    if (shared && file.st_uid != ::geteuid() && file.st_uid != directory.st_uid) {
        throwFileFault(QStringLiteral("le fichier appartient à un autre utilisateur, dans le dossier partagé %1")
                           .arg(directoryName(target.directory.get())));
    }
    if (::faccessat(target.directory.get(), target.name.constData(), W_OK, AT_EACCESS) != 0) {
        if (errno == EACCES)
            throwFileFault(QStringLiteral("vous n'avez pas le droit d'écrire ce fichier"));
        throwSystemFault(errno);
    }
    return target;
}

QString directoryName(int directory)
{
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", directory);
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(link, path.data(), size_t(path.size()));
    // Without /proc, the name it was reached by is unknown.
    return length > 0 ? QFile::decodeName(path.left(length)) : QStringLiteral("(dossier au nom inconnu)");
}

} // namespace ombrelis
