/*
 * Builds the text of a Pascal unit around a code listing and checks the names that unit will
 * declare. codeUnit() writes the unit line and UnitSwitches, then codeListing(), then
 * codeUnitTail(). codeUnitTail() is the concatenation of codeUnitTailPieces(): the decoder
 * heading, each message's heading, the implementation with the decoder, each message's function,
 * then "end.". The name checks ignore case. They compare names against the unit's own declarations
 * and against wordsTaken(), a set built once from the tails of every listing form.
 */
#include "core/code_unit.h"

#include "base/failure.h"
#include "core/compiler_unit_names.h"
#include "core/decoder_text.h"
#include "core/pascal_identifier.h"
#include "core/pascal_tokenizer.h"
#include "core/system_unit_names.h"

#include <QSet>
#include <QStringList>

namespace ombrelis {

namespace {

// Every line, the last included, ends with CR LF, so pieces put end to end need no separator
// between them.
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

// The words a unit's own text uses, in small letters: a unit named so
// would stand in their way (a unit "Length" turns Length(...) into a
// qualified name), and the units every program has.
const QSet<QString> &wordsTaken()
{
    // Built on first use and then kept. The tails scanned have no message names, so only the
    // decoder and the unit frame contribute identifiers.
    static const QSet<QString> words = [] {
        QSet<QString> taken{QStringLiteral("system"), QStringLiteral("sysinit"), QStringLiteral("objpas"),
                            QStringLiteral("macpas"), QStringLiteral("iso7185"), QStringLiteral("lineinfo"),
                            QStringLiteral("lnfodwrf"), QStringLiteral("heaptrc")};
        for (const ListingForm strings : AllListingForms) {
            const QByteArray tail = codeUnitTail(strings);
            for (const PascalToken &token : pascalTokens(tail)) {
                if (token.kind == PascalToken::Kind::Identifier)
                    taken.insert(QString::fromLatin1(token.text).toLower());
            }
        }
        return taken;
    }();
    return words;
}

// The function giving the message name: its own unit's decode() and key
// are the nearest of those names in its body, whatever units the program
// uses. Assigning to the function's name compiles in every mode.
QStringList functionHeading(const QByteArray &name)
{
    return {QStringLiteral("Function %1 : String;").arg(QString::fromLatin1(name))};
}

QStringList functionBody(const QByteArray &name)
{
    const QString written = QString::fromLatin1(name);
    return {QStringLiteral("BEGIN"), QStringLiteral("  %1 := decode(cle, _%1);").arg(written), QStringLiteral("END;")};
}

} // namespace

QList<UnitTailPiece> codeUnitTailPieces(ListingForm strings, const QList<QByteArray> &messageNames)
{
    // The first piece opens with an empty line, which puts a blank line between the listing's last
    // constant and the decoder heading.
    QList<UnitTailPiece> pieces{{{}, lines(QStringList{QString()} + decoderHeading(strings))}};
    // The blank line before the message headings is added only when there are messages. Each
    // message's pieces carry its name, so a caller can tell which text belongs to which message.
    if (!messageNames.isEmpty())
        pieces.append(UnitTailPiece{{}, "\r\n"});
    for (const QByteArray &name : messageNames)
        pieces.append({name, lines(functionHeading(name))});
    const QStringList implementation{QString(), QStringLiteral("implementation"), QString()};
    pieces.append({{}, lines(implementation + DecoderLines(strings))});
    // Each definition is preceded by an empty line and repeats the function's heading before its
    // body.
    for (const QByteArray &name : messageNames)
        pieces.append({name, lines(QStringList{QString()} + functionHeading(name) + functionBody(name))});
    pieces.append({{}, lines({QString(), QStringLiteral("end.")})});
    return pieces;
}

QByteArray codeUnitTail(ListingForm strings, const QList<QByteArray> &messageNames)
{
    QByteArray tail;
    for (const UnitTailPiece &piece : codeUnitTailPieces(strings, messageNames))
        tail += piece.text;
    return tail;
}

QString messageFunctionClash(const QByteArray &name, const QList<QByteArray> &messageNames)
{
    const QString written = QString::fromLatin1(name);
    if (isReservedWord(written))
        return QStringLiteral("« %1 » est un mot réservé de Pascal : il ne nomme pas la fonction qui rend ce "
                              "message dans l'unité")
            .arg(written);
    // Compared ignoring case, as Pascal does, so RESULT or result is refused too.
    if (name.compare("Result", Qt::CaseInsensitive) == 0)
        return QStringLiteral("l'unité ne peut déclarer la fonction « %1 » qui rend ce message : en mode objfpc, "
                              "Result nomme le résultat de toute fonction")
            .arg(written);
    // The unit's own declarations: the key, decode(), and each message's constant with its
    // underscore. For messages a and B, the name is checked against cle, decode, _a and _B. A name
    // never matches its own constant, since that constant carries the extra underscore.
    QList<QByteArray> declared{"cle", "decode"};
    for (const QByteArray &message : messageNames)
        declared << '_' + message;
    for (const QByteArray &taken : std::as_const(declared)) {
        if (name.compare(taken, Qt::CaseInsensitive) == 0)
            return QStringLiteral("l'unité ne peut déclarer la fonction « %1 » qui rend ce message, nom qu'elle "
                                  "déclare déjà")
                .arg(written);
    }
    // Reached only after the reserved-word, Result and declared-name checks. The first of these
    // that matches decides the message returned.
    if (wordsTaken().contains(written.toLower()) || isSystemUnitName(written))
        return QStringLiteral("l'unité ne peut déclarer la fonction « %1 » qui rend ce message, nom dont son texte "
                              "ou tout programme se sert")
            .arg(written);
    return {};
}

void refuseMessageFunctionClashes(const QList<PlainMessage> &messages)
{
    QList<QByteArray> names;
    for (const PlainMessage &message : messages)
        names << message.name.toLatin1();
    // names holds every message's Latin-1 name, so each message is checked against all of them.
    // refuse() always throws, so only the first clash in message order is reported.
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (const QString clash = messageFunctionClash(names[i], names); !clash.isEmpty())
            refuse(messages[i].label() + QStringLiteral(" : ") + clash);
    }
}

QByteArray codeUnit(const ListingInput &input, const QByteArray &unitName)
{
    QList<QByteArray> names;
    for (const ListingEntry &entry : input.entries)
        names << entry.name;
    // For the unit Secrets the text begins "unit Secrets;", a blank line, the switches, a blank
    // line, then "interface" and a blank line before "CONST".
    return "unit " + unitName + ";\r\n\r\n" + UnitSwitches + "\r\n\r\ninterface\r\n\r\n" + codeListing(input)
        + codeUnitTail(input.strings, names);
}

QByteArray checkedUnitName(const QString &name, const ListingInput &input)
{
    // The checks run in this order and the first that fails refuses. The length check is applied
    // to a name already known to be an identifier.
    if (!isPascalIdentifier(name))
        refuse(QStringLiteral("le nom d'unité n'est pas un identificateur Pascal (lettres ASCII, chiffres et _)"));
    if (isReservedWord(name))
        refuse(QStringLiteral("« %1 » est un mot réservé de Pascal").arg(name));
    if (name.size() > MaxWrittenIdentifier)
        refuse(QStringLiteral("le nom d'unité a %1 caractères, plus que les %2 permis")
                   .arg(name.size())
                   .arg(MaxWrittenIdentifier));
    QList<QByteArray> constants;
    for (const ListingEntry &entry : input.entries)
        constants << entry.name;
    if (const QString clash = unitNameClash(name, constants); !clash.isEmpty())
        refuse(clash);
    return name.toLatin1();
}

QString unitNameClash(const QString &name, const QList<QByteArray> &constantNames)
{
    QList<QByteArray> declared{"cle", "decode"};
    // The unit declares both each constant with its underscore and the bare name of the function
    // that returns it. With a message TITRE, the unit can be named neither _TITRE nor TITRE.
    for (const QByteArray &constant : constantNames)
        declared << '_' + constant << constant;
    const QByteArray latin1 = name.toLatin1();
    for (const QByteArray &taken : std::as_const(declared)) {
        if (latin1.compare(taken, Qt::CaseInsensitive) == 0)
            return QStringLiteral("l'unité ne peut s'appeler « %1 », nom qu'elle déclare déjà").arg(name);
    }
    // Unlike messageFunctionClash(), a unit name is checked against the units of Free Pascal and
    // Lazarus rather than against what System declares.
    if (wordsTaken().contains(name.toLower()))
        return QStringLiteral("l'unité ne peut s'appeler « %1 », nom dont son texte ou tout programme se sert").arg(name);
    if (isCompilerUnitName(name))
        return QStringLiteral("l'unité ne peut s'appeler « %1 », nom d'une unité de Free Pascal ou de Lazarus")
            .arg(name);
    return {};
}

} // namespace ombrelis
