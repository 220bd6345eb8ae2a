#pragma once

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

// The bytes of a code listing: "CONST", the key line, then for every entry
// its comment line and its enciphered constant, each line ended by CR LF.
// Inputs must already have been checked by the caller.
QByteArray codeListing(const QByteArray &cle, const QList<ListingEntry> &entries);

} // namespace ombrelis
