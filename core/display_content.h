#pragma once

#include "core/listing_bytes.h"
#include "core/listing_form.h"

#include <QStringList>

#include <optional>

namespace ombrelis {

// What the display shows of the bytes of a listing just written for these
// strings: the listing, one empty line and, when ajouteDecrypte is set, the
// decoder text.
QStringList writtenListingDisplay(const QByteArray &written, bool ajouteDecrypte, ListingForm strings);

// What the display shows of a listing read back: its lines, read in the
// encoding given or else in the one its bytes read best in, and one empty
// line.
QStringList reloadDisplay(const QByteArray &listing, std::optional<TextEncoding> encoding);

// The encoding the window reads a listing back in: that of the form chosen,
// unless its comments say their constants' texts in another form only, or
// its declarations are another form's (byte arrays are UTF-8). Equal bytes
// agree in either form: "Ã©tÃ©" in Windows-1252 and "été" in UTF-8 are the
// same bytes, which only the choice tells apart.
TextEncoding reloadEncoding(const QByteArray &listing, ListingForm chosen);

// What the window's display holds of a display's lines: the text before the
// first zero character, where its text ends, as the display of a listing
// that stopped there: the lines before it, the text before it on its line
// unless none, and the empty line that ends a listing's display.
QStringList displayBeforeZero(QStringList display);

} // namespace ombrelis
