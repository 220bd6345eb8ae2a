#pragma once

#include <QByteArray>

#include <array>

namespace ombrelis {

constexpr int MessageSlotCount = 5;
// The decoder's counters are bytes, so it reads back at most 254 bytes.
constexpr qsizetype MaxMessageBytes = 254;
constexpr qsizetype MaxKeyBytes = 20;

using AnsiMessageSlots = std::array<QByteArray, MessageSlotCount>;

// The bytes of a code listing: "CONST", the key line, then for every
// non-empty slot its comment line and its enciphered line, each line ended
// by CR LF. Inputs must already have been checked by the caller.
QByteArray codeListing(const QByteArray &cle, const AnsiMessageSlots &messages);

} // namespace ombrelis
