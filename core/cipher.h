#pragma once

#include <QByteArray>

namespace ombrelis {

// The keyed byte-wise shift. Each byte moves by the key byte at the same
// position (the key repeats) plus half the key's length, modulo 256.
// The key must not be empty. Nothing carries over between calls.
QByteArray encode(const QByteArray &ch_cle, const QByteArray &ch_entree);

// Exact inverse of encode() under the same key.
QByteArray decode(const QByteArray &ch_cle, const QByteArray &ch_entree);

} // namespace ombrelis
