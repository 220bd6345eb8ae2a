#pragma once

#include "core/text_encoding.h"

#include <QByteArray>
#include <QStringList>

namespace ombrelis {

// The largest listing file read back; a larger one is refused unread.
constexpr qint64 MaxListingBytes = 1024 * 1024;

// Refuses with a RefusedInput Failure the bytes of a listing, or of a unit
// that holds one, over MaxListingBytes: it could not be read back.
void refuseOversizedListing(const QByteArray &bytes);

// The display's lines for the bytes of a listing: CR LF, CR and LF each end
// a line; zero bytes at the very end, as older listings have, are left out.
QStringList listingLines(const QByteArray &bytes, TextEncoding encoding);

} // namespace ombrelis
