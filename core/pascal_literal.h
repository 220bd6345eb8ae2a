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

// Lines of byte-array declarations stay within this many columns, so that
// the window's display shows each on one line at its design size: it shows
// 72 under Qt's Fusion style, one less under the Windows style's wider
// scroll bar.
constexpr qsizetype MaxDeclarationColumns = 71;

// Declares a typed constant that holds bytes: "head : array[0..n] of
// Byte = (v0, v1, …);", with head the indented name. Values go on as many
// lines as needed to stay within MaxDeclarationColumns, each line after the
// first indented by six spaces and every line but the last ended by
// lineEnd. bytes must not be empty.
QByteArray pascalByteArrayDeclaration(const QByteArray &head, const QByteArray &bytes, const QByteArray &lineEnd);

// The bytes of one Pascal string constant, "'ab'#13'cd'" giving "ab\rcd";
// nothing when the text is not such a constant. Quoted runs are read byte
// for byte, whatever their bytes.
std::optional<QByteArray> parsePascalString(const QByteArray &literal);

} // namespace ombrelis
