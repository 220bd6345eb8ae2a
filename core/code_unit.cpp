#include "core/code_unit.h"

#include "core/decoder_text.h"
#include "core/pascal_identifier.h"
#include "files/failure.h"

#include <QStringList>

namespace ombrelis {

namespace {

QByteArray lines(const QStringList &text)
{
    QByteArray bytes;
    for (const QString &line : text)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

[[noreturn]] void refuse(const QString &message)
{
    throw Failure(Failure::Kind::RefusedInput, message);
}

} // namespace

QByteArray codeUnitTail(ProgramStrings strings)
{
    return lines(QStringList{QString()} + decoderHeading(strings)
                 + QStringList{QString(), QStringLiteral("implementation"), QString()} + DecoderLines(strings)
                 + QStringList{QString(), QStringLiteral("end.")});
}

QByteArray codeUnit(const ListingInput &input, const QByteArray &unitName)
{
    return "unit " + unitName + ";\r\n\r\n" + UnitSwitches + "\r\n\r\ninterface\r\n\r\n" + codeListing(input)
        + codeUnitTail(input.strings);
}

QByteArray checkedUnitName(const QString &name, const ListingInput &input)
{
    if (!isPascalIdentifier(name))
        refuse(QStringLiteral("« %1 » n'est pas un nom d'unité Pascal (lettres ASCII, chiffres et _)").arg(name));
    if (isReservedWord(name))
        refuse(QStringLiteral("« %1 » est un mot réservé de Pascal").arg(name));
    if (name.size() > MaxWrittenIdentifier)
        refuse(QStringLiteral("le nom d'unité « %1 » dépasse %2 caractères").arg(name).arg(MaxWrittenIdentifier));
    QStringList declared{QStringLiteral("cle"), QStringLiteral("decode")};
    for (const ListingEntry &entry : input.entries)
        declared << QLatin1Char('_') + QString::fromLatin1(entry.name);
    for (const QString &taken : declared) {
        if (name.compare(taken, Qt::CaseInsensitive) == 0)
            refuse(QStringLiteral("l'unité ne peut s'appeler « %1 », nom qu'elle déclare déjà").arg(name));
    }
    return name.toLatin1();
}

} // namespace ombrelis
