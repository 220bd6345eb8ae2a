#pragma once

#include "files/descriptor.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/stat.h>

namespace ombrelis {

// The file a save replaces or creates: a name in a directory held open, so
// that what is checked is what is written. Every later step names the file
// relative to that directory.
struct SaveTarget
{
    Descriptor directory;
    QByteArray name;
    QString shownPath; // how failures name it
    std::optional<struct stat> existing; // the file as it was checked; none when there is none
    // The checked file held open, so that no other file can take its inode
    // number while the save runs: the number then tells whether it is the
    // same file.
    Descriptor held;
};

// The file that saving to path replaces or creates, every symbolic link on
// the way followed as the rules allow (the user's own links and their
// directory owner's only, each link read from the very entry whose owner
// was checked), and the file checked: only a regular file that may be
// written, and in a sticky world-writable directory only one of the user's
// or of the directory's owner. Throws a FileFault saying why otherwise.
SaveTarget replaceableTarget(const QString &path);

// The path of a directory held open, as the system knows it, for failures
// to name it.
QString directoryName(int directory);

} // namespace ombrelis
