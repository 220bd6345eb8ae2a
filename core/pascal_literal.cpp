/*
 * Writes bytes as Pascal string constants or byte-array declarations, and reads a single string
 * constant back through the tokenizer.
 */
#include "core/pascal_literal.h"

#include "core/pascal_tokenizer.h"

namespace ombrelis {

bool isPlainAsciiByte(quint8 byte)
{
    return byte >= 32 && byte <= 126;
}

QByteArray pascalStringLiteral(const QByteArray &bytes)
{
    // An empty string has no byte to open a run with, so it is written as two apostrophes.
    if (bytes.isEmpty())
        return QByteArrayLiteral("''");

    QByteArray literal;
    bool quoted = false;
    for (const char c : bytes) {
        const quint8 byte = quint8(c);
        // A quote opens when a printable byte follows #n codes and closes when an unprintable one
        // follows quoted text, so "a\x01" gives 'a'#1.
        if (isPlainAsciiByte(byte) != quoted) {
            literal += '\'';
            quoted = !quoted;
        }
        if (!quoted)
            literal += '#' + QByteArray::number(byte);
        else if (c == '\'')
            literal += "''";
        else
            literal += c;
    }
    if (quoted)
        literal += '\'';
    return literal;
}

QByteArray pascalByteArrayDeclaration(const QByteArray &head, const QByteArray &bytes, const QByteArray &lineEnd)
{
    Q_ASSERT(!bytes.isEmpty());
    const QByteArray continuation(6, ' ');
    QByteArray declaration;
    // The upper bound is size - 1 because indices start at 0: three bytes give array[0..2].
    QByteArray line = head + " : array[0.." + QByteArray::number(bytes.size() - 1) + "] of Byte = (";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const QByteArray value = QByteArray::number(quint8(bytes[i]));
        if (i == 0) {
            line += value;
        } else if (line.size() + 2 + value.size() + 2 <= MaxDeclarationColumns) {
            // Room is kept for the "," or ");" that may end the line.
            line += ", " + value;
        } else {
            declaration += line + ',' + lineEnd;
            line = continuation + value;
        }
    }
    return declaration + line + ");";
}

std::optional<QByteArray> parsePascalString(const QByteArray &literal)
{
    const QList<PascalToken> tokens = pascalTokens(literal);
    // Only one String token spanning the whole text is accepted; blanks, comments or a second
    // token around it give nothing.
    if (tokens.size() != 1 || tokens.front().kind != PascalToken::Kind::String || tokens.front().text != literal)
        return std::nullopt;
    const PascalString &string = tokens.front().string;
    if (!string.complete || !string.unicodeCharacter.isEmpty())
        return std::nullopt;
    return string.bytes;
}

} // namespace ombrelis
