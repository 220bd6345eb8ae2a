#pragma once

#include <QByteArray>

namespace ombrelis {

// Pascal source text as a compiler reads it, outside string constants:
// apostrophes open and close quoted runs (a doubled one stands inside).

// The text without its comments ("// …" to the end, "{…}" and "(*…*)"),
// each replaced by one space. A comment left open runs to the end.
QByteArray withoutComments(const QByteArray &text);

// How many times c stands in the text outside quoted runs.
qsizetype countOutsideQuotes(const QByteArray &text, char c);

} // namespace ombrelis
