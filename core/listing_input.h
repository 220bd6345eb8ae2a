#pragma once

#include "core/code_listing.h"
#include "core/listing_form.h"

#include <QString>
#include <QStringList>

namespace ombrelis {

// A message as the user gave it: the name of its constant, its text, and
// where it came from, by which a refusal names it ("Le message 3" for a
// field or an argument, "messages.txt, ligne 7" for a line of a messages
// file, fileName being the file as errors name it).
struct PlainMessage
{
    enum class Origin { Slot, FileLine };

    QString name;
    QString text;
    Origin origin = Origin::Slot;
    int number = 0;
    QString fileName = {};

    QString label() const;
};

// How a refusal names line number of the file fileName: "messages.txt, ligne 7".
QString fileLineLabel(const QString &fileName, int number);

// The texts of numbered message slots, slot 1 first; an empty one is
// skipped and the others keep their numbers.
using MessageSlots = QStringList;
QList<PlainMessage> slotMessages(const MessageSlots &messages);

// Converts the key and the messages to the bytes the program's strings
// take, refusing with a RefusedInput Failure what a listing could not carry
// faithfully: an empty key or one over 20 characters, a message over 254
// bytes, a line break or a control character other than tab, a character
// the encoding lacks, a noncharacter of Unicode (U+FFFE) in a message. The
// key, and each message of Windows-1252 strings, is taken in its composed
// form (NFC): "e" followed by U+0301 is "é".
ListingInput checkedListingInput(const QString &cle, const QList<PlainMessage> &messages, ListingForm strings);

} // namespace ombrelis
