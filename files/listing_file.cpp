#include "files/listing_file.h"

#include "core/display_content.h"
#include "files/atomic_save.h"
#include "files/bounded_read.h"

#include <QFile>

namespace ombrelis {

void writeCodeFile(const QByteArray &bytes, const QString &path)
{
    refuseOversizedListing(bytes);
    saveAtomically(bytes, path);
}

SaveOutcome writeChangedCodeFile(const QByteArray &bytes, const QString &path)
{
    refuseOversizedListing(bytes);
    return saveUnlessSame(bytes, path);
}

QByteArray writeListing(const ListingInput &input, const QString &path)
{
    const QByteArray bytes = codeListing(input);
    writeCodeFile(bytes, path);
    return bytes;
}

// The display is made from the bytes this save wrote, never from the file
// read back, which another process may have replaced in between.
QStringList saveAndShow(const ListingInput &input, bool ajouteDecrypte, const QString &path)
{
    return writtenListingDisplay(writeListing(input, path), ajouteDecrypte, input.strings);
}

QByteArray readListingFile(const QString &path)
{
    return readListing(*openForReading(path, cannotOpenText(path)), path);
}

QByteArray readListing(QFile &file, const QString &name)
{
    return readAtMost(file, MaxListingBytes,
                      QStringLiteral("Le fichier %1 dépasse %2 octets : ce n'est pas une liste de codes")
                          .arg(name)
                          .arg(MaxListingBytes));
}

} // namespace ombrelis
