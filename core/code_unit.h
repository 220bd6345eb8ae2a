#pragma once

#include "core/code_listing.h"
#include "core/listing_input.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace ombrelis {

// A Pascal unit ready for a program's "uses": the code listing in its
// interface, with decode() for the listing's strings and, for each
// message, a function of its name that deciphers it with the unit's own
// key (TITRE for _TITRE), declared there and defined in its
// implementation. Two such units, each with its own key, live in one
// program: a name, Secrets.TITRE or TITRE alone, never meets the other
// unit's key. Lines end with CR LF, as the listing's do.
QByteArray codeUnit(const ListingInput &input, const QByteArray &unitName);

// The switches such a unit sets between its name and its interface. The
// unit is compiled in the mode the compiler is given (a Lazarus project's),
// but with long strings whatever it is: in Free Pascal's default mode a
// String would be a ShortString, and a text converted for the program cut
// at 255 bytes.
inline constexpr char UnitSwitches[] = "{$IFDEF FPC}{$H+}{$ENDIF}";

// What follows the listing in such a unit, from the empty line after its
// last constant to "end.", for messages of those names (without the "_"),
// in their order: the same for every unit made for these strings and names.
QByteArray codeUnitTail(ListingForm strings, const QList<QByteArray> &messageNames = {});

// One piece of that text: decode() or the unit's frame around it (no
// message name), or what one message's function takes in the interface or
// in the implementation. Put end to end, the pieces make codeUnitTail().
struct UnitTailPiece
{
    QByteArray messageName;
    QByteArray text;
};
QList<UnitTailPiece> codeUnitTailPieces(ListingForm strings, const QList<QByteArray> &messageNames);

// Why a unit holding messages of those names cannot declare the function
// giving the message named name, or an empty text: a reserved word, a name
// the unit declares already (cle, decode, another message's constant),
// Result, or one that would stand in the way of the words its own text
// uses, of a unit every program has, or of what System declares.
QString messageFunctionClash(const QByteArray &name, const QList<QByteArray> &messageNames);

// Refuses with a RefusedInput Failure, naming the message as its label
// does ("messages.txt, ligne 7"), the first of these messages whose name
// messageFunctionClash() refuses.
void refuseMessageFunctionClashes(const QList<PlainMessage> &messages);

// The unit's name, refusing with a RefusedInput Failure one that cannot
// name a unit holding this listing: not an identifier, a reserved word,
// longer than compilers tell apart, one of the names the unit declares or
// uses, or a unit every program has.
QByteArray checkedUnitName(const QString &name, const ListingInput &input);

// Why a unit declaring these constants (their names without the "_") and
// the functions of those names cannot be named so, or an empty text: a
// name it declares itself, or one that would stand in the way of the words
// its own text uses, of a unit every program has, or of a unit of Free
// Pascal or Lazarus.
QString unitNameClash(const QString &name, const QList<QByteArray> &constantNames);

} // namespace ombrelis
