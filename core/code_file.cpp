#include "core/code_file.h"

#include "core/atomic_save.h"
#include "core/bounded_read.h"
#include "core/failure.h"
#include "core/line_split.h"

#include <QFile>

namespace ombrelis {

QByteArray writeListing(const ListingInput &input, const QString &path)
{
    const QByteArray bytes = codeListing(input);
    // A listing is useful only if it can be read back and verified.
    if (bytes.size() > MaxListingBytes) {
        throw Failure(Failure::Kind::RefusedInput,
                      QStringLiteral("La liste ferait %1 octets, plus que les %2 qu'une liste de codes peut avoir")
                          .arg(bytes.size())
                          .arg(MaxListingBytes));
    }
    saveAtomically(bytes, path);
    return bytes;
}

QByteArray WriteCodeFile(const QString &cle, const MessageSlots &messages, const QString &path, ProgramStrings strings)
{
    return writeListing(checkedListingInput(cle, slotMessages(messages), strings), path);
}

QByteArray readListingFile(const QString &path)
{
    const auto file = openForReading(path, QStringLiteral("Impossible d'ouvrir le fichier %1").arg(path));
    return readAtMost(*file, MaxListingBytes,
                      QStringLiteral("Le fichier %1 dépasse %2 octets : ce n'est pas une liste de codes")
                          .arg(path)
                          .arg(MaxListingBytes));
}

QStringList ReadCodeFile(const QString &path, std::optional<TextEncoding> encoding)
{
    const QByteArray bytes = readListingFile(path);
    return listingLines(bytes, encoding.value_or(likelyEncoding(bytes)));
}

QStringList listingLines(const QByteArray &bytes, TextEncoding encoding)
{
    return splitLines(decodeText(bytes, encoding));
}

} // namespace ombrelis
