#include "files/kept_attributes.h"

#include "files/entry_status.h"
#include "base/failure.h"
#include "files/io_error.h"

#include <QByteArrayList>

#include <cerrno>

#include <linux/limits.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace ombrelis {

namespace {

[[noreturn]] void throwNotReplaced(const SaveTarget &target, const QString &why, int systemError)
{
    throw Failure(Failure::Kind::InputOutput,
                  QStringLiteral("%1 n'est pas remplacé : %2 : %3").arg(target.shownPath, why, ioErrorText(systemError)));
}

[[noreturn]] void throwAttributesNotKept(const SaveTarget &target)
{
    throwNotReplaced(target, QStringLiteral("ses attributs étendus n'ont pu être gardés"), errno);
}

// The names of a list as the system gives them, each ended by a null byte;
// a file system without extended attributes has none. Security modules
// label a new file themselves, file capabilities were granted to a
// program's bytes and IMA's hashes are of the old content: no "security."
// name belongs on a new listing.
QByteArrayList keptNames(ssize_t size, const QByteArray &list, const SaveTarget &target)
{
    if (size < 0 && errno != ENOTSUP)
        throwAttributesNotKept(target);
    QByteArrayList names;
    for (const QByteArray &name : list.left(qMax(size, ssize_t(0))).split('\0')) {
        if (!name.isEmpty() && !name.startsWith("security."))
            names << name;
    }
    return names;
}

// The ACL is the attribute "system.posix_acl_access". The checked file is
// held by an O_PATH descriptor, which the xattr calls refuse: it is named
// through /proc, which leads to that very file.
void keepExtendedAttributes(int copy, const SaveTarget &target)
{
    const QByteArray file = "/proc/self/fd/" + QByteArray::number(target.held.get());
    QByteArray list(XATTR_LIST_MAX, Qt::Uninitialized);
    const QByteArrayList wanted =
        keptNames(::listxattr(file.constData(), list.data(), size_t(list.size())), list, target);
    // A default ACL of the directory gave the copy one that the file lacks.
    for (const QByteArray &name : keptNames(::flistxattr(copy, list.data(), size_t(list.size())), list, target)) {
        if (!wanted.contains(name) && ::fremovexattr(copy, name.constData()) != 0)
            throwAttributesNotKept(target);
    }
    QByteArray value(XATTR_SIZE_MAX, Qt::Uninitialized);
    QByteArray given(XATTR_SIZE_MAX, Qt::Uninitialized);
    for (const QByteArray &name : wanted) {
        const ssize_t size = ::getxattr(file.constData(), name.constData(), value.data(), size_t(value.size()));
        if (size < 0)
            throwAttributesNotKept(target);
        // A copy given them for a file since replaced has them already, and
        // its sync then costs nothing.
        const ssize_t givenSize = ::fgetxattr(copy, name.constData(), given.data(), size_t(given.size()));
        if (givenSize == size && QByteArrayView(value.constData(), size) == QByteArrayView(given.constData(), size))
            continue;
        if (::fsetxattr(copy, name.constData(), value.constData(), size_t(size), 0) != 0)
            throwAttributesNotKept(target);
    }
}

// A file that went to whoever saved it would be taken from its owner, and
// its group's rights given to another group: it is not replaced at all.
void keepOwner(int copy, const struct stat &file, const SaveTarget &target)
{
    const struct stat status = statusOf(copy);
    if ((status.st_uid != file.st_uid || status.st_gid != file.st_gid)
        && ::fchown(copy, file.st_uid, file.st_gid) != 0)
        throwNotReplaced(target, QStringLiteral("son propriétaire et son groupe ne peuvent lui être gardés"), errno);
}

mode_t creationMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::optional<struct stat> keepAttributes(int copy, const SaveTarget &target)
{
    // Taken before the attributes are read, so that a change made while they
    // are given moves the status change time past it.
    std::optional<struct stat> file;
    if (target.existing) {
        file = statusOf(target.held.get());
        keepExtendedAttributes(copy, target);
        keepOwner(copy, *file, target);
    }
    // Last, since a new owner clears the set-id bits and an ACL sets the
    // group's.
    const mode_t mode = file ? file->st_mode & 07777 : creationMode();
    if ((statusOf(copy).st_mode & 07777) != mode && ::fchmod(copy, mode) != 0)
        throwSystemFault(errno);
    return file;
}

} // namespace ombrelis
