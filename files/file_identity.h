#pragma once

#include <sys/stat.h>

namespace ombrelis {

// Whether two statuses are of one file, whatever names it goes by.
inline bool sameFile(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

inline bool sameOwnerAndMode(const struct stat &one, const struct stat &other)
{
    return one.st_mode == other.st_mode && one.st_uid == other.st_uid && one.st_gid == other.st_gid;
}

// Whether a file still has the attributes it had: a change of its mode,
// owner, ACL or extended attributes moves its status change time.
inline bool sameAttributes(const struct stat &now, const struct stat &then)
{
    return sameOwnerAndMode(now, then) && now.st_ctim.tv_sec == then.st_ctim.tv_sec
        && now.st_ctim.tv_nsec == then.st_ctim.tv_nsec;
}

} // namespace ombrelis
