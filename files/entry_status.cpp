/*
 * Wraps fstat and fstatat, turning a system failure into a FileFault; the named form reads a link
 * itself rather than its target.
 */
#include "files/entry_status.h"

#include "files/io_error.h"

#include <cerrno>

#include <fcntl.h>

namespace ombrelis {

struct stat statusOf(int fd)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        throwSystemFault(errno);
    return status;
}

std::optional<struct stat> statusOf(int directory, const QByteArray &name)
{
    struct stat status;
    if (::fstatat(directory, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return status;
    // Only ENOENT means absent; any other error throws.
    if (errno != ENOENT)
        throwSystemFault(errno);
    return std::nullopt;
}

} // namespace ombrelis
