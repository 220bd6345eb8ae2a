#include "key_source.h"

#include "listing_error.h"
#include "random_key.h"

#include <QFile>

#include <cstdio>

namespace {

QString firstLineOf(const QString &path)
{
    QFile file(path);
    const bool fromStdin = path == QLatin1String("-");
    const bool opened = fromStdin ? file.open(stdin, QIODevice::ReadOnly)
                                  : file.open(QIODevice::ReadOnly);
    if (!opened) {
        throw ombrelis::ListingError(ombrelis::ListingError::Kind::InputOutput,
                                     QStringLiteral("Impossible de lire le fichier de clé « %1 »").arg(path));
    }
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

QString resolveKey(const KeySource &source)
{
    if (int(source.hasKeyOption) + int(source.hasKeyFileOption) + int(source.randomKey) > 1)
        throw CliUsageError{QStringLiteral("une seule clé : --key, --key-file ou --random-key")};
    if (source.randomKey) {
        const QString key = randomKey();
        std::fputs(QStringLiteral("Clé tirée au hasard : %1\n").arg(key).toUtf8().constData(), stderr);
        return key;
    }
    if (source.hasKeyOption)
        return source.keyOption;
    if (source.hasKeyFileOption)
        return firstLineOf(source.keyFileOption);
    if (qEnvironmentVariableIsSet("OMBRELIS_KEY"))
        return qEnvironmentVariable("OMBRELIS_KEY");
    throw CliUsageError{QStringLiteral("aucune clé : donnez --key, --key-file, --random-key ou la variable OMBRELIS_KEY")};
}
