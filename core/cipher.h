#pragma once

#include <QByteArray>

namespace ombrelis {

// The keyed byte-wise shift. Each byte moves by the key byte at the same
// position (the key repeats) plus half the key's length, modulo 256: up
// (direction +1) to encipher, down (-1) to decipher. Usable at compile time.
constexpr quint8 shiftedByte(quint8 byte, quint8 keyByte, qsizetype keyLength, int direction)
{
    // Conversion to an unsigned 8-bit value is the reduction modulo 256.
    return quint8(byte + direction * (keyByte + int(keyLength / 2)));
}

// The shift applied to a whole text. The key must not be empty. Nothing
// carries over between calls.
QByteArray encode(const QByteArray &ch_cle, const QByteArray &ch_entree);

// Exact inverse of encode() under the same key.
QByteArray decode(const QByteArray &ch_cle, const QByteArray &ch_entree);

} // namespace ombrelis
