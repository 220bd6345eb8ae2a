#pragma once

#include <QString>

namespace ombrelis {

// Whether a unit of Free Pascal, for any target, or of Lazarus's LCL and
// components bears this name, capitals or not (cwstring, SysUtils, Windows,
// Forms, LazUTF8): a unit named so would be found instead of it, or it
// instead of the unit.
bool isCompilerUnitName(const QString &name);

} // namespace ombrelis
