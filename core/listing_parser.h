#pragma once

#include "core/listing_form.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ombrelis {

// One message of a listing as the file declares it: its name ("mess3", or a
// name of the user's), the plain text of its comment line and the bytes of
// its constant, each when present.
struct ParsedEntry
{
    QByteArray name;
    std::optional<QByteArray> comment;
    std::optional<QByteArray> constant;
    // Bytes past 127 stand as they are between apostrophes (as older tools
    // wrote them): a compiler that reads its source as UTF-8 does not read
    // them so.
    bool rawBeyondAscii = false;
};

// How a listing declares its key and constants: string constants for
// programs with 8-bit strings, byte arrays for those with 16-bit strings.
enum class ConstantForm { Strings, ByteArrays };

// What a code listing declares, as bytes, entries in the order they appear.
struct ParsedListing
{
    ConstantForm form = ConstantForm::Strings;
    QByteArray cle;
    bool keyRawBeyondAscii = false; // as ParsedEntry::rawBeyondAscii
    QList<ParsedEntry> entries;
    bool byteOrderMark = false; // compilers then read the file as UTF-8
    // The file ends in a "//" comment with no line end after it: included,
    // it goes on over the rest of the line that includes it.
    bool endsInLineComment = false;
    bool readsAsUtf8 = false;   // UTF-8 holding bytes past 127: it may be meant so
    // A unit's: its name, and the strings its decode() is written for.
    QByteArray unitName; // empty for a listing alone
    std::optional<ListingForm> unitStrings;
};

// Parses a listing as a compiler reads it: "CONST", the key, then each
// message's constant with its comment line "// NAME = 'text'", in any
// layout Pascal allows. Constants are string constants as this tool writes
// them (quoted runs with doubled apostrophes and #n character constants),
// as older listings hold them (raw bytes between the apostrophes), or byte
// arrays; the key and the constants share one form. A unit is read too:
// "unit NAME; interface", the listing, then the decode() this tool writes
// for the listing's form, word for word. What a compiler would read
// otherwise than it looks is refused with the construct named. Throws a
// NotAListing Failure naming the line at fault (0: the file as a whole).
ParsedListing parseListing(const QByteArray &bytes);

// How reports name an entry: "Message 3" for a numbered slot, "Message
// NAME" for a named constant.
QString messageLabel(const QByteArray &name);

} // namespace ombrelis
