#pragma once

#include "listing_input.h"

#include <QStringList>

namespace ombrelis {

inline const QString CodeFileName = QStringLiteral("CODE.DTA");

// The most the display takes; a larger listing is refused unread.
constexpr qint64 DisplayCapacity = 1024 * 1024;

// Writes the code listing for the key and the five message slots to path
// (by default CODE.DTA in the current directory). The file is replaced only
// once the new listing is written whole; on any failure it is left as it was.
// Throws ListingError: RefusedInput for input a listing cannot carry (nothing
// is written), InputOutput for a file-system failure.
void WriteCodeFile(const QString &cle, const MessageSlots &messages,
                   const QString &path = CodeFileName);

// The lines of the listing at path as the display takes them: CR LF, CR and
// LF each end a line, bytes are read as Windows-1252.
// Throws an InputOutput ListingError when the file cannot be read or is
// larger than the display takes.
QStringList ReadCodeFile(const QString &path = CodeFileName);

// The bytes of the listing at path, with the same failures as ReadCodeFile;
// no more than capacity bytes are read.
QByteArray readCodeFileBytes(const QString &path = CodeFileName, qint64 capacity = DisplayCapacity);

// The display's lines for the bytes of a listing.
QStringList listingLines(const QByteArray &bytes);

} // namespace ombrelis
