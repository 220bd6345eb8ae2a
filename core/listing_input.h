#pragma once

#include "code_listing.h"

#include <QString>

#include <array>

namespace ombrelis {

// The texts of the five message fields, slot 1 first; an empty one is skipped.
using MessageSlots = std::array<QString, MessageSlotCount>;

struct AnsiListingInput
{
    QByteArray cle;
    AnsiMessageSlots messages;
};

// Converts the key and the messages to the listing's bytes, refusing with a
// RefusedInput ListingError what a listing could not carry faithfully: an
// empty or over-long key, a message over 254 bytes or holding a line break,
// a character outside Windows-1252.
AnsiListingInput checkedListingInput(const QString &cle, const MessageSlots &messages);

} // namespace ombrelis
