#include "core/listing_bytes.h"

#include "base/failure.h"
#include "base/line_split.h"

namespace ombrelis {

namespace {

// Older listings may end in zero bytes, which the compiler reads as blanks
// and the window's display ends at: they make no line of the listing.
QByteArrayView withoutFinalZeros(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && bytes.back() == '\0')
        bytes.chop(1);
    return bytes;
}

} // namespace

// A listing is useful only if it can be read back and verified.
void refuseOversizedListing(const QByteArray &bytes)
{
    if (bytes.size() > MaxListingBytes) {
        throw Failure(Failure::Kind::RefusedInput,
                      QStringLiteral("La liste ferait %1 octets, plus que les %2 qu'une liste de codes peut avoir")
                          .arg(bytes.size())
                          .arg(MaxListingBytes));
    }
}

QStringList listingLines(const QByteArray &bytes, TextEncoding encoding)
{
    return splitLines(decodeText(withoutFinalZeros(bytes), encoding));
}

} // namespace ombrelis
