#pragma once

#include <QByteArray>

#include <optional>

#include <sys/stat.h>

namespace ombrelis {

// The file fd is open on. Throws a FileFault when the system cannot tell.
struct stat statusOf(int fd);

// The entry name of a directory held open, as it stands (a link is the link
// itself); none when there is no such entry. Throws a FileFault when the
// system cannot tell.
std::optional<struct stat> statusOf(int directory, const QByteArray &name);

} // namespace ombrelis
