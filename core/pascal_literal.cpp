#include "core/pascal_literal.h"

#include <algorithm>

namespace ombrelis {

bool isPlainAsciiByte(quint8 byte)
{
    return byte >= 32 && byte <= 126;
}

QByteArray pascalStringLiteral(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QByteArrayLiteral("''");

    QByteArray literal;
    bool quoted = false;
    for (const char c : bytes) {
        const quint8 byte = quint8(c);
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

namespace {

// Reads the quoted run starting at literal[i] (an apostrophe) into bytes;
// returns the index after it, or nothing when it is not closed.
std::optional<qsizetype> readQuotedRun(const QByteArray &literal, qsizetype i, QByteArray &bytes)
{
    for (++i; i < literal.size(); ++i) {
        if (literal[i] != '\'') {
            bytes += literal[i];
        } else if (i + 1 < literal.size() && literal[i + 1] == '\'') {
            bytes += '\'';
            ++i;
        } else {
            return i + 1;
        }
    }
    return std::nullopt;
}

// The value of a decimal or hexadecimal digit, -1 for any other byte.
int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the character constant starting at literal[i]: #n in decimal or
// #$n in hexadecimal, as Pascal writes them.
std::optional<qsizetype> readCharacterConstant(const QByteArray &literal, qsizetype i, QByteArray &bytes)
{
    const bool hexadecimal = i + 1 < literal.size() && literal[i + 1] == '$';
    const int base = hexadecimal ? 16 : 10;
    qsizetype end = i + (hexadecimal ? 2 : 1);
    const qsizetype start = end;
    uint code = 0;
    for (; end < literal.size(); ++end) {
        const int digit = digitValue(literal[end]);
        if (digit < 0 || digit >= base)
            break;
        // Past 255 it is no byte; stop counting before any overflow.
        code = std::min(code * uint(base) + uint(digit), 256u);
    }
    if (end == start || code > 255)
        return std::nullopt;
    bytes += char(code);
    return end;
}

} // namespace

std::optional<QByteArray> parsePascalString(const QByteArray &literal)
{
    if (literal.isEmpty())
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(literal.size());
    qsizetype i = 0;
    while (i < literal.size()) {
        std::optional<qsizetype> next;
        if (literal[i] == '\'')
            next = readQuotedRun(literal, i, bytes);
        else if (literal[i] == '#')
            next = readCharacterConstant(literal, i, bytes);
        if (!next)
            return std::nullopt;
        i = *next;
    }
    return bytes;
}

} // namespace ombrelis
