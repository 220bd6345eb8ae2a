#pragma once

#include <QByteArray>

#include <optional>

namespace ombrelis {

// Whether a byte stands as itself in a Pascal string constant: printable
// ASCII, which every editor and compiler reads alike whatever code page it
// takes the source in. Every other byte is written #n.
bool isPlainAsciiByte(quint8 byte);

// Writes bytes as a Pascal string constant that holds exactly those bytes
// and stays on one source line: plain ASCII inside apostrophes (an
// apostrophe doubled), every other byte as #n, runs joined.
// Example: "ab\rcd" gives 'ab'#13'cd'.
QByteArray pascalStringLiteral(const QByteArray &bytes);

// The bytes of one Pascal string constant, "'ab'#13'cd'" giving "ab\rcd";
// nothing when the text is not such a constant. Quoted runs are read byte
// for byte, whatever their bytes.
std::optional<QByteArray> parsePascalString(const QByteArray &literal);

} // namespace ombrelis
