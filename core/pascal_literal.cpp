#include "pascal_literal.h"

namespace ombrelis {

namespace {

bool isVisibleAnsi(quint8 byte)
{
    switch (byte) {
    case 129: case 141: case 143: case 144: case 157: // unassigned in Windows-1252
    case 127:
        return false;
    default:
        return byte >= 32;
    }
}

} // namespace

QByteArray pascalStringLiteral(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QByteArrayLiteral("''");

    QByteArray literal;
    bool quoted = false;
    for (const char c : bytes) {
        const quint8 byte = quint8(c);
        if (isVisibleAnsi(byte) != quoted) {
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

} // namespace ombrelis
