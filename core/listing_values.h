#pragma once

#include "core/listing_tokens.h"

#include <QByteArray>
#include <QString>

namespace ombrelis {

// The values a listing declares, read up to the ";" that ends their
// declaration. A refusal names the declaration's line and what it declares
// (what: "la clé", "la constante _m" or "_m").

// The value of "NAME = 'text'#13;" after its "=": one string, which the
// compiler reads as its bytes.
PascalString readStringValue(ListingTokens &tokens, const QString &what, int line);

// The values of "NAME : array[L..H] of Byte = (v, …);" after its ":",
// as many as its bounds say.
QByteArray readByteArray(ListingTokens &tokens, const PascalToken &name, const QString &what);

// Why a declaration of that name is not read: it has none of the two forms.
QString declarationNotRead(const PascalToken &name);

} // namespace ombrelis
