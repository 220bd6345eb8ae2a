#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace ombrelis {

// The bytes a listing's texts are enciphered as and its file is written in.
enum class TextEncoding { Windows1252, Utf8 };

QString decodeText(QByteArrayView bytes, TextEncoding encoding);

// The text's bytes; throws a RefusedInput Failure naming the field (e.g.
// "La clé", "Le message 3") and the first character the encoding lacks.
QByteArray encodeText(const QString &text, TextEncoding encoding, const QString &fieldName);

bool isValidUtf8(const QByteArray &bytes);

// The encoding a listing file reads best in: UTF-8 when its bytes are valid
// UTF-8 and some are beyond ASCII, else Windows-1252.
TextEncoding likelyEncoding(const QByteArray &bytes);

// A character's code point as messages name it: U+00E9.
QString codePointName(char32_t codePoint);
// A character shown with its code point: « é » (U+00E9).
QString characterLabel(char32_t codePoint);

} // namespace ombrelis
