#pragma once

#include "files/save_target.h"

namespace ombrelis {

// Whether the copy has taken the file's place: a failure then says so.
enum class CopyStage { Waiting, Replaced };

// Gives a save's copy what the file it replaces has now: its extended
// attributes (its ACL among them), its owner and group, then its mode; a
// new file gets the usual mode. Done before the copy takes the file's place,
// so that the file never shows other ones, and once more after, for a
// change made in the instant between. Only what differs is given. Returns
// the file's status as its attributes were read, to tell whether they
// changed since. Throws an InputOutput Failure, "NAME n'est pas remplacé :
// ..." (or "NAME est remplacé, mais ..."), when one of them cannot be given.
std::optional<struct stat> keepAttributes(int copy, const SaveTarget &target, CopyStage stage = CopyStage::Waiting);

} // namespace ombrelis
