#include "core/pascal_literal.h"

#include <cctype>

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

// Reads the character constant #n starting at literal[i].
std::optional<qsizetype> readCharacterConstant(const QByteArray &literal, qsizetype i, QByteArray &bytes)
{
    qsizetype end = i + 1;
    while (end < literal.size() && std::isdigit(static_cast<unsigned char>(literal[end])) && end - i <= 3)
        ++end;
    bool ok = false;
    const int code = literal.mid(i + 1, end - i - 1).toInt(&ok);
    if (!ok || code > 255)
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
