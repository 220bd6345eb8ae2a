#pragma once

#include "files/save_target.h"

namespace ombrelis {

// Gives a save's copy what the file it replaces has now: its extended
// attributes (its ACL among them), its owner and group, then its mode; a
// new file gets the usual mode. Done before the copy takes the file's place,
// so that the file never shows other ones. Returns the file's status as its
// attributes were read, to tell whether they changed since. Throws an
// InputOutput Failure, "NAME n'est pas remplacé : ...", when one of them
// cannot be given.
std::optional<struct stat> keepAttributes(int copy, const SaveTarget &target);

} // namespace ombrelis
