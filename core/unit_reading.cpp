#include "core/unit_reading.h"

#include "core/code_unit.h"
#include "core/pascal_identifier.h"

#include <algorithm>

namespace ombrelis {

namespace {

using Kind = PascalToken::Kind;

// Words and directives are alike in capitals and small letters; the bytes
// of a string are not.
bool sameToken(const PascalToken &a, const PascalToken &b)
{
    if (a.kind != b.kind)
        return false;
    return a.kind == Kind::String ? a.text == b.text : a.text.compare(b.text, Qt::CaseInsensitive) == 0;
}

bool suits(ProgramStrings strings, ConstantForm form)
{
    return (strings == ProgramStrings::Unicode) == (form == ConstantForm::ByteArrays);
}

// decode() as a unit of this tool holds it for one kind of strings.
struct UnitTail
{
    ProgramStrings strings;
    QByteArray source; // the tokens look into it
    QList<PascalToken> tokens;
};

QList<UnitTail> unitTails()
{
    QList<UnitTail> tails;
    for (const ProgramStrings strings : AllProgramStrings) {
        UnitTail tail{strings, codeUnitTail(strings), {}};
        tail.tokens = pascalTokens(tail.source);
        tails.append(tail);
    }
    return tails;
}

template<typename Matches>
PascalToken expect(ListingTokens &tokens, Matches matches, const QString &reason)
{
    const PascalToken *token = tokens.peekCode();
    if (!token || !matches(*token))
        refuseListing(token ? token->line : tokens.lastLine(), reason);
    return tokens.take();
}

// What tells a unit from one this tool writes, at found where it writes
// expected; what says so first.
[[noreturn]] void refuseTail(const PascalToken *found, const PascalToken &expected, int lastLine,
                             const QString &what = QStringLiteral("le decode de l'unité n'est pas celui qu'écrit Ombrelis"))
{
    // A directive stands where this tool writes one only.
    if (found && (found->kind == Kind::Unreadable || expected.kind != Kind::Directive))
        refuseUnread(*found);
    const QString head = what + QStringLiteral(" : ");
    const QString written = QString::fromLatin1(expected.text);
    if (!found)
        refuseListing(lastLine, head + QStringLiteral("le fichier finit là où il écrit « %1 »").arg(written));
    refuseListing(found->line,
                  head + QStringLiteral("« %1 » là où il écrit « %2 »").arg(QString::fromLatin1(found->text), written));
}

// The unit's switches, word for word: the only directives before its
// decode().
void readUnitSwitches(ListingTokens &tokens)
{
    for (const PascalToken &written : pascalTokens(UnitSwitches)) {
        const PascalToken *token = tokens.peek();
        if (!token || !sameToken(*token, written))
            refuseTail(token, written, tokens.lastLine(),
                       QStringLiteral("l'unité ne règle pas ses chaînes comme Ombrelis"));
        tokens.take();
    }
}

} // namespace

QByteArray readUnitHead(ListingTokens &tokens)
{
    const auto plainName = [](const PascalToken &t) {
        return t.kind == Kind::Identifier && identifierLength(t.text) == t.text.size();
    };
    const QByteArray name =
        expect(tokens, plainName, QStringLiteral("« unit » n'est pas suivi du nom de l'unité")).text.toByteArray();
    expect(tokens, [](const PascalToken &t) { return isSymbol(&t, ";"); },
           QStringLiteral("« ; » attendu après « unit %1 »").arg(QString::fromLatin1(name)));
    readUnitSwitches(tokens);
    expect(tokens, [](const PascalToken &t) { return isWord(t, "interface"); },
           QStringLiteral("« interface » attendu après « unit %1; »").arg(QString::fromLatin1(name)));
    return name;
}

ProgramStrings readUnitTail(ListingTokens &tokens, ConstantForm form)
{
    const QList<UnitTail> tails = unitTails();
    QList<const UnitTail *> alike;
    for (const UnitTail &tail : tails)
        alike.append(&tail);
    std::stable_partition(alike.begin(), alike.end(), [&](const UnitTail *tail) { return suits(tail->strings, form); });
    for (qsizetype i = 0;; ++i) {
        for (const UnitTail *tail : std::as_const(alike)) {
            if (tail->tokens.size() == i) {
                // The compiler reads one token past "end." and stops, but
                // fails on one it cannot read whole (#, #$110000, a lone &,
                // 1e): a word passes, as the comments before it.
                if (const PascalToken *after = tokens.peek()) {
                    refuseUnread(*after);
                    if (after->kind != Kind::Identifier) {
                        refuseListing(after->line, QStringLiteral("« %1 » suit « end. », que le compilateur lit "
                                                                  "encore : seul un mot peut suivre la fin d'une unité")
                                                       .arg(QString::fromLatin1(after->text)));
                    }
                }
                return tail->strings;
            }
        }
        const PascalToken *token = tokens.peek();
        if (token && token->kind == Kind::Unreadable)
            refuseUnread(*token);
        QList<const UnitTail *> still;
        for (const UnitTail *tail : std::as_const(alike)) {
            if (token && sameToken(*token, tail->tokens[i]))
                still.append(tail);
        }
        if (still.isEmpty())
            refuseTail(token, alike.front()->tokens[i], tokens.lastLine());
        alike = still;
        tokens.take();
    }
}

void checkUnit(const ParsedListing &unit, int unitLine, int tailLine)
{
    const QString name = QString::fromLatin1(unit.unitName);
    if (isReservedWord(name))
        refuseListing(unitLine,
                      QStringLiteral("« %1 » est un mot réservé de Pascal : il ne nomme pas une unité").arg(name));
    if (const QString problem = identifierLengthProblem(name.size()); !problem.isEmpty()) {
        refuseListing(unitLine,
                      QStringLiteral("le nom d'unité %1 a %2 caractères : %3").arg(name).arg(name.size()).arg(problem));
    }
    QList<QByteArray> constants;
    for (const ParsedEntry &entry : unit.entries) {
        if (entry.constant)
            constants << entry.name;
    }
    if (const QString clash = unitNameClash(name, constants); !clash.isEmpty())
        refuseListing(unitLine, clash);
    const ProgramStrings strings = *unit.unitStrings;
    if (!suits(strings, unit.form)) {
        const QString byteArrays = QStringLiteral("tableaux d'octets");
        const QString stringConstants = QStringLiteral("chaînes");
        const bool takesByteArrays = strings == ProgramStrings::Unicode;
        refuseListing(tailLine, QStringLiteral("ce decode est celui de --encoding %1, qui prend des %2 ; les "
                                               "constantes de l'unité sont des %3")
                                    .arg(programStringsName(strings), takesByteArrays ? byteArrays : stringConstants,
                                         takesByteArrays ? stringConstants : byteArrays));
    }
}

} // namespace ombrelis
