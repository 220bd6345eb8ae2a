#pragma once

#include "core/code_file.h"

#include <QStringList>

#include <optional>

namespace ombrelis {

// Writes the listing, then returns what the display shows: exactly the
// listing written, one empty line and, when ajouteDecrypte is set, the
// decoder text for the listing's strings.
QStringList saveAndShow(const ListingInput &input, bool ajouteDecrypte, const QString &path);

// What the display shows of the bytes of a listing just written for these
// strings: the listing, one empty line and, when ajouteDecrypte is set, the
// decoder text.
QStringList writtenListingDisplay(const QByteArray &written, bool ajouteDecrypte, ProgramStrings strings);

// What the display shows of a listing read back: its lines, read in the
// encoding given or else in the one its bytes read best in, and one empty
// line.
QStringList reloadDisplay(const QByteArray &listing, std::optional<TextEncoding> encoding);

// What the window's display holds of a display's lines: the text before the
// first zero character, where its text ends, as the display of a listing
// that stopped there: the lines before it, the text before it on its line
// unless none, and the empty line that ends a listing's display.
QStringList displayBeforeZero(QStringList display);

} // namespace ombrelis
