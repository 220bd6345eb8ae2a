#pragma once

#include "core/listing_input.h"

#include <QStringList>

#include <optional>

namespace ombrelis {

inline const QString CodeFileName = QStringLiteral("CODE.DTA");

// The largest listing file read back; a larger one is refused unread.
constexpr qint64 MaxListingBytes = 1024 * 1024;

// Writes the code listing to path. The file is replaced only once the new
// listing is written whole; on any failure it is left as it was. Returns
// the bytes written. Throws an InputOutput Failure for a file-system failure,
// a RefusedInput one, writing nothing, for a listing over MaxListingBytes.
QByteArray writeListing(const ListingInput &input, const QString &path);

// Writes the listing for the key and the numbered message slots, after
// checking them (a RefusedInput Failure writes nothing).
QByteArray WriteCodeFile(const QString &cle, const MessageSlots &messages, const QString &path = CodeFileName,
                         ProgramStrings strings = ProgramStrings::Windows1252);

// The bytes of the listing file at path. Throws an InputOutput Failure when
// it cannot be opened or read, a TooLarge one when it is over the bound.
QByteArray readListingFile(const QString &path = CodeFileName);

// The lines of the listing at path as the display takes them: CR LF, CR and
// LF each end a line; bytes are read in the encoding given, or else in the
// one the file reads best in.
QStringList ReadCodeFile(const QString &path = CodeFileName, std::optional<TextEncoding> encoding = std::nullopt);

// The display's lines for the bytes of a listing.
QStringList listingLines(const QByteArray &bytes, TextEncoding encoding);

} // namespace ombrelis
