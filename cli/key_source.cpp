#include "cli/key_source.h"

#include "base/byte_order_mark.h"
#include "base/failure.h"
#include "cli/input_file.h"
#include "cli/random_key.h"
#include "cli/strict_text.h"
#include "core/text_encoding.h"
#include "files/bounded_read.h"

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

// The key in the environment variable name, which must hold one: a build
// that forgot to set it must stop rather than encipher under no key. A name
// that names no variable may be the key itself, given instead of its
// variable's name: only a variable that exists is named.
QString keyFromVariable(const QString &name)
{
    if (name.isEmpty()) {
        throw ombrelis::Failure(ombrelis::Failure::Kind::RefusedInput,
                                QStringLiteral("--key-env attend le nom d'une variable d'environnement"));
    }
    if (name.contains(u'=')) {
        throw ombrelis::Failure(ombrelis::Failure::Kind::RefusedInput,
                                QStringLiteral("--key-env : ce qui suit n'est pas un nom de variable "
                                               "d'environnement (il contient « = »)"));
    }
    const QByteArray native = name.toLocal8Bit();
    const QByteArray value = qgetenv(native.constData());
    if (value.isEmpty()) {
        const QString problem = qEnvironmentVariableIsSet(native.constData())
            ? QStringLiteral("la variable %1 de --key-env est vide").arg(name)
            : QStringLiteral("la variable que nomme --key-env n'est pas définie");
        throw ombrelis::Failure(ombrelis::Failure::Kind::RefusedInput, QStringLiteral("aucune clé : ") + problem);
    }
    return strictText(value, QStringLiteral("La variable %1").arg(name));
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
    if (source.variable)
        return {keyFromVariable(*source.variable), false};
    if (qEnvironmentVariableIsSet("OMBRELIS_KEY"))
        return {strictText(qgetenv("OMBRELIS_KEY"), QStringLiteral("La variable OMBRELIS_KEY")), false};
    throw ombrelis::Failure(ombrelis::Failure::Kind::RefusedInput,
                            QStringLiteral("aucune clé : donnez --key, --key-file, --key-env, --random-key ou la variable "
                                           "OMBRELIS_KEY"));
}
