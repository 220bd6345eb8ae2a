/*
 * Decodes command-line and environment bytes as UTF-8, but first refuses invalid UTF-8 or a
 * leading byte order mark, with each refusal naming its source.
 */
#include "cli/strict_text.h"

#include "base/byte_order_mark.h"
#include "base/failure.h"
#include "core/text_encoding.h"

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw ombrelis::Failure(ombrelis::Failure::Kind::RefusedInput, message);
}

} // namespace

QString strictText(const QByteArray &bytes, const QString &what)
{
    if (!ombrelis::isValidUtf8(bytes))
        refuse(QStringLiteral("%1 n'est pas du texte UTF-8").arg(what));
    if (ombrelis::startsWithByteOrderMark(bytes))
        refuse(QStringLiteral("%1 commence par une marque d'ordre des octets (U+FEFF)").arg(what));
    return ombrelis::decodeText(bytes, ombrelis::TextEncoding::Utf8);
}

QStringList strictArguments(const QList<QByteArray> &arguments)
{
    QStringList texts;
    // Index 0 is the program name, so "L'argument 3" is the third argument after it.
    for (qsizetype i = 0; i < arguments.size(); ++i)
        texts << strictText(arguments[i], QStringLiteral("L'argument %1").arg(i));
    return texts;
}
