#include "files/entry_status.h"

#include "files/io_error.h"

#include <cerrno>

#include <fcntl.h>

namespace ombrelis {

std::optional<struct stat> statusOf(int directory, const QByteArray &name)
{
    struct stat status;
    if (::fstatat(directory, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return status;
    if (errno != ENOENT)
        throwSystemFault(errno);
    return std::nullopt;
}

} // namespace ombrelis
