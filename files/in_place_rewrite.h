#pragma once

#include "files/save_target.h"

#include <QByteArray>

namespace ombrelis {

// Writes bytes over the file the target checked, where it stands, for a
// directory that takes no new file from the user: the file keeps its inode,
// and with it its attributes and every link to it, but a save stopped
// midway (killed, a full disk) may leave it partly written. Synced to the
// disk. Throws a FileFault when nothing was written yet, else an
// InputOutput Failure saying the file may be incomplete.
void rewriteInPlace(const QByteArray &bytes, const SaveTarget &target);

} // namespace ombrelis
