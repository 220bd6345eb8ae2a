#pragma once

#include "core/code_file.h"

#include <QStringList>

namespace ombrelis {

// Writes the listing, then returns what the display shows: exactly the
// listing written, one empty line and, when ajouteDecrypte is set, the
// decoder text for the listing's strings.
QStringList saveAndShow(const ListingInput &input, bool ajouteDecrypte, const QString &path);
QStringList saveAndShow(const QString &cle, const MessageSlots &messages, bool ajouteDecrypte,
                        const QString &path = CodeFileName, ProgramStrings strings = ProgramStrings::Windows1252);

// The listing last saved at path, followed by one empty line; read in the
// encoding given, or else in the one the file reads best in.
QStringList reloadDisplay(const QString &path = CodeFileName, std::optional<TextEncoding> encoding = std::nullopt);

} // namespace ombrelis
