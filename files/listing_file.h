#pragma once

#include "core/code_listing.h"
#include "core/listing_bytes.h"
#include "files/atomic_save.h"

#include <QStringList>

class QFile;

namespace ombrelis {

inline const QString CodeFileName = QStringLiteral("CODE.DTA");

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

// Writes the listing, then returns what the display shows: exactly the
// listing written, one empty line and, when ajouteDecrypte is set, the
// decoder text for the listing's strings.
QStringList saveAndShow(const ListingInput &input, bool ajouteDecrypte, const QString &path);

// The bytes of the listing file at path. Throws an InputOutput Failure when
// it cannot be opened or read, a TooLarge one when it is over the bound.
QByteArray readListingFile(const QString &path);

// The bytes of a listing from a file already open, which failures call name.
QByteArray readListing(QFile &file, const QString &name);

} // namespace ombrelis
