#include "core/code_file.h"

#include "base/failure.h"
#include "base/line_split.h"
#include "files/atomic_save.h"
#include "files/bounded_read.h"

#include <QFile>

namespace ombrelis {

namespace {

// A listing is useful only if it can be read back and verified.
void refuseOverBound(const QByteArray &bytes)
{
    if (bytes.size() > MaxListingBytes) {
        throw Failure(Failure::Kind::RefusedInput,
                      QStringLiteral("La liste ferait %1 octets, plus que les %2 qu'une liste de codes peut avoir")
                          .arg(bytes.size())
                          .arg(MaxListingBytes));
    }
}

} // namespace

void writeCodeFile(const QByteArray &bytes, const QString &path)
{
    refuseOverBound(bytes);
    saveAtomically(bytes, path);
}

SaveOutcome writeChangedCodeFile(const QByteArray &bytes, const QString &path)
{
    refuseOverBound(bytes);
    return saveUnlessSame(bytes, path);
}

QByteArray writeListing(const ListingInput &input, const QString &path)
{
    const QByteArray bytes = codeListing(input);
    writeCodeFile(bytes, path);
    return bytes;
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

// Older listings may end in zero bytes, which the compiler reads as blanks
// and the window's display ends at: they make no line of the listing.
QByteArrayView withoutFinalZeros(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && bytes.back() == '\0')
        bytes.chop(1);
    return bytes;
}

QStringList listingLines(const QByteArray &bytes, TextEncoding encoding)
{
    return splitLines(decodeText(withoutFinalZeros(bytes), encoding));
}

} // namespace ombrelis
