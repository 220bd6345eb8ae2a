#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace ombrelis {

// The bytes a listing's texts are enciphered as and its file is written in.
enum class TextEncoding { Windows1252, Utf8 };

// Windows-1252 comes from a table of this program's own, the same on every
// platform and Qt build: any bytes read in it are the same bytes again.
QString decodeText(QByteArrayView bytes, TextEncoding encoding);

// The text's bytes; throws a RefusedInput Failure naming the field (e.g.
// "La clé", "Le message 3") and the first character the encoding lacks.
QByteArray encodeText(const QString &text, TextEncoding encoding, const QString &fieldName);

// The text's Windows-1252 bytes, nothing when it holds a character the
// encoding lacks.
std::optional<QByteArray> windows1252Bytes(const QString &text);

bool isValidUtf8(const QByteArray &bytes);

// The bytes Windows-1252 gives no character, from the smallest: read, they
// stand for the control character of their value.
QList<quint8> unassignedWindows1252Bytes();
bool isUnassignedWindows1252Byte(quint8 byte);

// Whether the bytes are a text of the encoding: valid UTF-8, or
// Windows-1252 free of the bytes it gives no character, which a program's
// decode gives back as "?".
bool isTextIn(QByteArrayView bytes, TextEncoding encoding);

// The encoding a listing file reads best in: UTF-8 when its bytes are valid
// UTF-8 and some are beyond ASCII, else Windows-1252.
TextEncoding likelyEncoding(const QByteArray &bytes);

// The first of Unicode's noncharacters (U+FFFE, U+FFFF, U+FDD0 to U+FDEF
// and the last two of every plane) in the text: no text to exchange holds
// them, and Free Pascal's UTF8ToString turns U+FFFE and U+FFFF into "?".
std::optional<char32_t> firstNonCharacter(const QString &text);

// A character's code point as messages name it: U+00E9.
QString codePointName(char32_t codePoint);

} // namespace ombrelis
