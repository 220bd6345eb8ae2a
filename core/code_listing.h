#pragma once

#include "core/listing_form.h"

#include <QByteArray>
#include <QList>

namespace ombrelis {

// The decoder's counters are bytes, so it reads back at most 254 bytes.
constexpr qsizetype MaxMessageBytes = 254;
constexpr qsizetype MaxKeyCharacters = 20;

// One message of a listing, in the listing's bytes: its name ("mess3", or a
// name of the user's) and its plain text.
struct ListingEntry
{
    QByteArray name;
    QByteArray plain;
};

// What a listing is made of, as the bytes of its encoding, for a program
// that holds the strings given.
struct ListingInput
{
    ListingForm strings = ListingForm::Windows1252Strings;
    QByteArray cle;
    QList<ListingEntry> entries;
};

// The bytes of a code listing: "CONST", the key, then for every entry its
// comment line and its enciphered constant, each line ended by CR LF. For
// 8-bit strings the key and the constants are string constants; for 16-bit
// strings they are byte arrays, wrapped to stay within MaxDeclarationColumns.
// Inputs must already have been checked by the caller.
QByteArray codeListing(const ListingInput &input);

} // namespace ombrelis
