#pragma once

#include "core/code_listing.h"
#include "core/text_encoding.h"
#include "files/atomic_save.h"

#include <QStringList>

class QFile;

namespace ombrelis {

inline const QString CodeFileName = QStringLiteral("CODE.DTA");

// The largest listing file read back; a larger one is refused unread.
constexpr qint64 MaxListingBytes = 1024 * 1024;

// Writes the bytes of a listing, or of a unit that holds one, to path.
// The file is replaced only once they are written whole; on any failure it
// is left as it was. Throws an InputOutput Failure for a file-system
// failure, a RefusedInput one, writing nothing, over MaxListingBytes.
void writeCodeFile(const QByteArray &bytes, const QString &path);

// Writes as writeCodeFile() does, unless the file at path already holds
// exactly these bytes: it is then left untouched, its time included, and
// nothing that depends on it is built again.
SaveOutcome writeChangedCodeFile(const QByteArray &bytes, const QString &path);

// What was written to a file, and whether it had to be.
struct WrittenFile
{
    QByteArray bytes;
    SaveOutcome outcome;
};

// Writes the code listing to path as writeCodeFile() does; returns the
// bytes written.
QByteArray writeListing(const ListingInput &input, const QString &path);

// The bytes of the listing file at path. Throws an InputOutput Failure when
// it cannot be opened or read, a TooLarge one when it is over the bound.
QByteArray readListingFile(const QString &path);

// The bytes of a listing from a file already open, which failures call name.
QByteArray readListing(QFile &file, const QString &name);

// The display's lines for the bytes of a listing: CR LF, CR and LF each end
// a line; zero bytes at the very end, as older listings have, are left out.
QStringList listingLines(const QByteArray &bytes, TextEncoding encoding);

} // namespace ombrelis
