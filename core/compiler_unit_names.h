#pragma once

#include <QString>

namespace ombrelis {

// Whether a unit of Free Pascal or of Lazarus's LCL and LazUtils bears this
// name, capitals or not (cwstring, SysUtils, Forms, LazUTF8): a unit named
// so would be found instead of it, or it instead of the unit.
bool isCompilerUnitName(const QString &name);

} // namespace ombrelis
