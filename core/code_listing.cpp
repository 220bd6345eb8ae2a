#include "core/code_listing.h"

#include "core/cipher.h"
#include "core/pascal_literal.h"

namespace ombrelis {

namespace {

constexpr const char *LineEnd = "\r\n";

// The declaration of a constant that holds bytes, as the program's strings
// take it: "head = 'text'#13;" or "head : array[0..n] of Byte = (…);",
// head being the indented name.
QByteArray declaration(ListingForm strings, const QByteArray &head, const QByteArray &bytes)
{
    if (strings == ListingForm::Utf8ByteArrays)
        return pascalByteArrayDeclaration(head, bytes, LineEnd);
    return head + " = " + pascalStringLiteral(bytes) + ';';
}

} // namespace

QByteArray codeListing(const ListingInput &input)
{
    QByteArray listing = QByteArray("CONST") + LineEnd;
    listing += declaration(input.strings, "   cle", input.cle) + LineEnd;
    for (const ListingEntry &entry : input.entries) {
        // The comment keeps the message exactly as typed: inside a comment
        // an apostrophe is harmless, and line breaks were refused earlier.
        listing += "  // " + entry.name + " = '" + entry.plain + '\'' + LineEnd;
        listing += declaration(input.strings, "    _" + entry.name, encode(input.cle, entry.plain)) + LineEnd;
    }
    return listing;
}

} // namespace ombrelis
