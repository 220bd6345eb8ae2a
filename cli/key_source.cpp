#include "cli/key_source.h"

#include "cli/input_file.h"
#include "cli/random_key.h"
#include "cli/strict_text.h"
#include "core/text_encoding.h"
#include "files/bounded_read.h"
#include "files/byte_order_mark.h"
#include "files/failure.h"

#include <QFile>

namespace {

// A key has at most 20 characters; a first line longer than this is refused
// as too long all the same, without reading the rest of the file.
constexpr qint64 KeyFileBound = 4096;

QString firstLineOf(const QString &path)
{
    const auto file = openInput(path, QStringLiteral("Impossible de lire le fichier de clé « %1 »").arg(path));
    const QByteArray line = ombrelis::withoutByteOrderMark(ombrelis::readFirstLine(*file, KeyFileBound));
    // Bytes that are no UTF-8 would silently become U+FFFD: another key.
    if (!ombrelis::isValidUtf8(line)) {
        throw ombrelis::Failure(ombrelis::Failure::Kind::RefusedInput,
                                QStringLiteral("Le fichier de clé « %1 » n'est pas du texte UTF-8").arg(path));
    }
    return ombrelis::decodeText(line, ombrelis::TextEncoding::Utf8);
}

} // namespace

ResolvedKey resolveKey(const KeySource &source)
{
    if (source.random)
        return {randomKey(), true};
    if (source.key)
        return {*source.key, false};
    if (source.keyFile)
        return {firstLineOf(*source.keyFile), false};
    if (qEnvironmentVariableIsSet("OMBRELIS_KEY"))
        return {strictText(qgetenv("OMBRELIS_KEY"), QStringLiteral("La variable OMBRELIS_KEY")), false};
    throw ombrelis::Failure(ombrelis::Failure::Kind::RefusedInput,
                            QStringLiteral("aucune clé : donnez --key, --key-file, --random-key ou la variable OMBRELIS_KEY"));
}
