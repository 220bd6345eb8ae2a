#pragma once

#include <QByteArray>
#include <QList>

namespace bench {

// Distinct Pascal identifiers whose FNV-1a hashes (64-bit, over the name's
// bytes) agree in their low 20 bits: a table that places names by those
// bits, up to a million slots, starts every one's probe at the same slot.
// Each is "n", a number in base 36 and a suffix of four characters chosen
// for it; FNV-1a's low bits depend on nothing but its state's low bits,
// so that every state has such suffixes, found by running the hash
// backwards from the bits wanted.
QList<QByteArray> fnvCollidingNames(int count);

// As many names of the same form and lengths, their suffixes drawn at random.
QList<QByteArray> randomNames(int count);

} // namespace bench
