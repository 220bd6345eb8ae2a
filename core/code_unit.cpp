#include "core/code_unit.h"

#include "core/code_file.h"
#include "core/compiler_unit_names.h"
#include "core/decoder_text.h"
#include "core/listing_parser.h"
#include "core/pascal_identifier.h"
#include "core/pascal_tokenizer.h"
#include "files/failure.h"

#include <QFileInfo>
#include <QSet>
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

// The words a unit's own text uses, in small letters: a unit named so
// would stand in their way (a unit "Length" turns Length(...) into a
// qualified name), and the units every program has.
const QSet<QString> &wordsTaken()
{
    static const QSet<QString> words = [] {
        QSet<QString> taken{QStringLiteral("system"), QStringLiteral("sysinit"), QStringLiteral("objpas"),
                            QStringLiteral("macpas"), QStringLiteral("iso7185"), QStringLiteral("lineinfo"),
                            QStringLiteral("lnfodwrf"), QStringLiteral("heaptrc")};
        for (const ProgramStrings strings : AllProgramStrings) {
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

// The unit already at path, if any, must be one this tool wrote, of that name.
void refuseReplacingOtherThanUnit(const QString &path, const QString &name)
{
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return;
    const QString refusal = QStringLiteral("%1 existe et n'est pas l'unité %2 qu'écrit ombrelis-cli : il n'est pas "
                                           "remplacé")
                                .arg(path, name);
    try {
        if (parseListing(readListingFile(path)).unitName.compare(name.toLatin1(), Qt::CaseInsensitive) == 0)
            return;
    } catch (const Failure &) {
    }
    refuse(refusal);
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
    for (const QByteArray &constant : constantNames)
        declared << '_' + constant;
    const QByteArray latin1 = name.toLatin1();
    for (const QByteArray &taken : std::as_const(declared)) {
        if (latin1.compare(taken, Qt::CaseInsensitive) == 0)
            return QStringLiteral("l'unité ne peut s'appeler « %1 », nom qu'elle déclare déjà").arg(name);
    }
    if (wordsTaken().contains(name.toLower()))
        return QStringLiteral("l'unité ne peut s'appeler « %1 », nom dont son texte ou tout programme se sert").arg(name);
    if (isCompilerUnitName(name))
        return QStringLiteral("l'unité ne peut s'appeler « %1 », nom d'une unité de Free Pascal ou de Lazarus")
            .arg(name);
    return {};
}

QString unitFileProblem(const QString &name, const QString &path)
{
    // On a file system that tells capitals from small letters, Free Pascal
    // tries the name as the program writes it, in small letters, and in
    // capitals, the extension with it.
    QStringList found{name + QStringLiteral(".pas"), name + QStringLiteral(".pp"),
                      name.toLower() + QStringLiteral(".pas"), name.toLower() + QStringLiteral(".pp"),
                      name.toUpper() + QStringLiteral(".PAS"), name.toUpper() + QStringLiteral(".PP")};
    found.removeDuplicates();
    if (found.contains(QFileInfo(path).fileName()))
        return {};
    return QStringLiteral("le compilateur cherche l'unité %1 dans %2 ou %3, non dans %4")
        .arg(name, found.mid(0, found.size() - 1).join(QStringLiteral(", ")), found.last(), path);
}

QByteArray writeUnit(const ListingInput &input, const QString &name, const QString &path)
{
    const QByteArray checkedName = checkedUnitName(name, input);
    if (const QString problem = unitFileProblem(name, path); !problem.isEmpty())
        refuse(problem);
    refuseReplacingOtherThanUnit(path, name);
    const QByteArray unit = codeUnit(input, checkedName);
    writeCodeFile(unit, path);
    return unit;
}

} // namespace ombrelis
