#pragma once

#include <sys/stat.h>

namespace ombrelis {

// Whether two statuses are of one file, whatever names it goes by.
inline bool sameFile(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

} // namespace ombrelis
