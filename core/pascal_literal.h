#pragma once

#include <QByteArray>

namespace ombrelis {

// Writes bytes as a Pascal string constant that holds exactly those bytes
// and stays on one source line: visible Windows-1252 characters inside
// apostrophes (an apostrophe doubled), every other byte as #n.
// Example: "ab\rcd" gives 'ab'#13'cd'.
QByteArray pascalStringLiteral(const QByteArray &bytes);

} // namespace ombrelis
