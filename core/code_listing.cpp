#include "code_listing.h"

#include "cipher.h"
#include "pascal_literal.h"

namespace ombrelis {

namespace {

constexpr const char *LineEnd = "\r\n";

} // namespace

QByteArray codeListing(const QByteArray &cle, const AnsiMessageSlots &messages)
{
    QByteArray listing = QByteArray("CONST") + LineEnd;
    listing += "   cle = " + pascalStringLiteral(cle) + ';' + LineEnd;
    for (int slot = 0; slot < MessageSlotCount; ++slot) {
        const QByteArray &mess = messages[slot];
        if (mess.isEmpty())
            continue;
        const QByteArray n = QByteArray::number(slot + 1);
        // The comment keeps the message exactly as typed: inside a comment
        // an apostrophe is harmless, and line breaks were refused earlier.
        listing += "  // mess" + n + " = '" + mess + '\'' + LineEnd;
        listing += "    _mess" + n + " = " + pascalStringLiteral(encode(cle, mess)) + ';' + LineEnd;
    }
    return listing;
}

} // namespace ombrelis
