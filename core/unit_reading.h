#pragma once

#include "core/listing_parser.h"
#include "core/listing_tokens.h"

namespace ombrelis {

// A unit as codeUnit() writes it, read around the listing it holds.

// The name of "unit NAME; interface", whose first word is taken already.
QByteArray readUnitHead(ListingTokens &tokens);

// What follows the unit's constants: the decode() this tool writes for one
// kind of strings and the function of each message whose constant the
// unit declares, in their order, compared token by token up to its "end."
// (line ends, blanks and comments aside, capitals alike but in strings),
// then the token the compiler still reads after it. Returns the strings
// that decode() is for; a difference is told against the decode() that
// suits the constants' form, and a function whose name the compiler would
// take otherwise (messageFunctionClash()) on the line that declares it.
ListingForm readUnitTail(ListingTokens &tokens, const ParsedListing &unit);

// Refuses what the compiler would not take in a unit read whole: a name
// that is reserved, too long or one the unit declares, a decode() that
// does not take the form of the constants. unitLine and tailLine are the
// lines where the unit and its decode() start.
void checkUnit(const ParsedListing &unit, int unitLine, int tailLine);

} // namespace ombrelis
