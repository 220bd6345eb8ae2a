#pragma once

#include "core/program_strings.h"

#include <QStringList>

namespace ombrelis {

// The Pascal source of decode() for a program that holds the strings given,
// shown after a listing on request so that the program can recover its
// texts. Each must stay the exact counterpart of ombrelis::encode(), and
// compile under range and overflow checks.
QStringList DecoderLines(ProgramStrings strings);

} // namespace ombrelis
