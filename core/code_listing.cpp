#include "core/code_listing.h"

#include "core/cipher.h"
#include "core/pascal_literal.h"

namespace ombrelis {

namespace {

constexpr const char *LineEnd = "\r\n";

} // namespace

QByteArray codeListing(const QByteArray &cle, const QList<ListingEntry> &entries)
{
    QByteArray listing = QByteArray("CONST") + LineEnd;
    listing += "   cle = " + pascalStringLiteral(cle) + ';' + LineEnd;
    for (const ListingEntry &entry : entries) {
        // The comment keeps the message exactly as typed: inside a comment
        // an apostrophe is harmless, and line breaks were refused earlier.
        listing += "  // " + entry.name + " = '" + entry.plain + '\'' + LineEnd;
        listing += "    _" + entry.name + " = " + pascalStringLiteral(encode(cle, entry.plain)) + ';' + LineEnd;
    }
    return listing;
}

} // namespace ombrelis
