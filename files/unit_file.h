#pragma once

#include "core/listing_input.h"
#include "files/listing_file.h"

#include <QString>

namespace ombrelis {

// Why a compiler would not take path for the unit named name, which it
// looks for in Name.pas, name.pas or NAME.PAS (or .pp, .PP); an empty text
// when it would.
QString unitFileProblem(const QString &name, const QString &path);

// Writes the unit named name to path, as writeCodeFile() does. Refuses
// with a RefusedInput Failure, writing nothing, a name checkedUnitName()
// refuses, a file name a compiler would not find the unit by (NAME.pas or
// NAME.pp), and a file already there that is not a unit of that name this
// tool wrote: a command mistyped in a build must not replace a source. A
// file that already holds exactly the unit is left untouched, so that the
// units that use it are not compiled again for nothing.
WrittenFile writeUnit(const ListingInput &input, const QString &name, const QString &path);

} // namespace ombrelis
