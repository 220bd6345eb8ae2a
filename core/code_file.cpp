#include "code_file.h"

#include "ansi_text.h"
#include "atomic_save.h"
#include "io_error.h"
#include "line_split.h"
#include "listing_error.h"

#include <QFile>

namespace ombrelis {

void WriteCodeFile(const QString &cle, const MessageSlots &messages, const QString &path)
{
    const AnsiListingInput input = checkedListingInput(cle, messages);
    saveAtomically(codeListing(input.cle, input.messages), path);
}

QStringList ReadCodeFile(const QString &path)
{
    return listingLines(readCodeFileBytes(path));
}

QStringList listingLines(const QByteArray &bytes)
{
    return splitLines(fromAnsi(bytes));
}

QByteArray readCodeFileBytes(const QString &path, qint64 capacity)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ListingError(ListingError::Kind::InputOutput,
                           QStringLiteral("Impossible d'ouvrir le fichier %1").arg(path));
    }
    const auto tooLarge = [] {
        return ListingError(ListingError::Kind::InputOutput,
                            QStringLiteral("Le texte dépasse la capacité du mémo"));
    };
    if (file.size() > capacity)
        throw tooLarge();
    // Files that report no size (pipes, devices) are read only up to the bound.
    const QByteArray bytes = file.read(capacity + 1);
    if (file.error() != QFileDevice::NoError)
        throwIoError(lastSystemError());
    if (bytes.size() > capacity)
        throw tooLarge();
    return bytes;
}

} // namespace ombrelis
