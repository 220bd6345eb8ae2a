#pragma once

#include <QByteArray>

#include <cstddef>
#include <span>

namespace ombrelis {

// The keyed byte-wise shift. Each byte of in moves, into out, by the key
// byte at the same position (the key repeats) plus half the key's length,
// modulo 256: up (direction +1) to encipher, down (-1) to decipher. The key
// must not be empty, out must be as long as in. Usable at compile time.
constexpr void shiftBytes(std::span<const char> key, std::span<const char> in, std::span<char> out, int direction)
{
    const int offset = int(key.size() / 2);
    for (std::size_t j = 0; j < in.size(); ++j) {
        // Conversion to an unsigned 8-bit value is the reduction modulo 256.
        out[j] = char(quint8(quint8(in[j]) + direction * (quint8(key[j % key.size()]) + offset)));
    }
}

// The shift applied to a whole text. The key must not be empty. Nothing
// carries over between calls.
QByteArray encode(const QByteArray &ch_cle, const QByteArray &ch_entree);

// Exact inverse of encode() under the same key.
QByteArray decode(const QByteArray &ch_cle, const QByteArray &ch_entree);

} // namespace ombrelis
