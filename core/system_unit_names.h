#pragma once

#include <QStringView>

namespace ombrelis {

// A name the units System and ObjPas declare (Exit, Break, LineEnding,
// ParamCount, WriteLn...): every program has them in scope, so a unit's
// function of that name would silently take their place in the program's
// code ("Exit;" would call it and go on). Capitals and small letters alike.
bool isSystemUnitName(QStringView name);

} // namespace ombrelis
