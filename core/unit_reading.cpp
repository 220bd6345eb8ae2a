#include "core/unit_reading.h"

#include "core/code_unit.h"
#include "core/pascal_identifier.h"

#include <QStringList>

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

bool suits(ListingForm strings, ConstantForm form)
{
    return (strings == ListingForm::Utf8ByteArrays) == (form == ConstantForm::ByteArrays);
}

// What follows the constants of a unit of this tool for one kind of
// strings: decode() and the messages' functions, with for each token what
// a difference there is told against.
struct UnitTail
{
    ListingForm strings;
    QByteArray source; // the tokens look into it
    QList<PascalToken> tokens;
    QStringList whats;
    QList<qsizetype> headings; // where each message's function is declared
};

QString notWritten(const QByteArray &messageName)
{
    if (messageName.isEmpty())
        return QStringLiteral("le decode de l'unité n'est pas celui qu'écrit Ombrelis");
    return QStringLiteral("la fonction %1 de l'unité n'est pas celle qu'écrit Ombrelis")
        .arg(QString::fromLatin1(messageName));
}

UnitTail unitTail(ListingForm strings, const QList<QByteArray> &messageNames)
{
    UnitTail tail{strings, codeUnitTail(strings, messageNames), {}, {}, {}};
    tail.tokens = pascalTokens(tail.source);
    for (const UnitTailPiece &piece : codeUnitTailPieces(strings, messageNames)) {
        // Each function is declared first, in the interface.
        if (!piece.messageName.isEmpty() && tail.headings.size() < messageNames.size())
            tail.headings.append(tail.whats.size());
        for (qsizetype n = pascalTokens(piece.text).size(); n > 0; --n)
            tail.whats.append(notWritten(piece.messageName));
    }
    return tail;
}

// The names of the messages whose constants the unit declares.
QList<QByteArray> messageNames(const ParsedListing &unit)
{
    QList<QByteArray> names;
    for (const ParsedEntry &entry : unit.entries) {
        if (entry.constant)
            names << entry.name;
    }
    return names;
}

// What tells a unit from one this tool writes, at found where it writes
// expected; what says so first.
[[noreturn]] void refuseTail(const PascalToken *found, const PascalToken &expected, int lastLine, const QString &what)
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

// The compiler reads one token past "end." and stops, but fails on one it
// cannot read whole (#, #$110000, a lone &, 1e): a word passes, as the
// comments before it.
void readPastEnd(ListingTokens &tokens)
{
    const PascalToken *after = tokens.peek();
    if (!after)
        return;
    refuseUnread(*after);
    if (after->kind != Kind::Identifier) {
        refuseListing(after->line, QStringLiteral("« %1 » suit « end. », que le compilateur lit encore : seul un mot "
                                                  "peut suivre la fin d'une unité")
                                       .arg(QString::fromLatin1(after->text)));
    }
}

// A function whose name the compiler would take otherwise, refused on the
// line that declares it.
void refuseClashingFunctions(const UnitTail &tail, const QList<QByteArray> &names, const QList<int> &lines)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (const QString clash = messageFunctionClash(names[i], names); !clash.isEmpty())
            refuseListing(lines[tail.headings[i]], clash);
    }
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
        tokens.expect(plainName, QStringLiteral("« unit » n'est pas suivi du nom de l'unité")).text.toByteArray();
    tokens.expect([](const PascalToken &t) { return isSymbol(&t, ";"); },
           QStringLiteral("« ; » attendu après « unit %1 »").arg(QString::fromLatin1(name)));
    readUnitSwitches(tokens);
    tokens.expect([](const PascalToken &t) { return isWord(t, "interface"); },
           QStringLiteral("« interface » attendu après « unit %1; »").arg(QString::fromLatin1(name)));
    return name;
}

ListingForm readUnitTail(ListingTokens &tokens, const ParsedListing &unit)
{
    const QList<QByteArray> names = messageNames(unit);
    QList<UnitTail> tails;
    for (const ListingForm strings : AllListingForms)
        tails.append(unitTail(strings, names));
    QList<const UnitTail *> alike;
    for (const UnitTail &tail : std::as_const(tails))
        alike.append(&tail);
    std::stable_partition(alike.begin(), alike.end(),
                          [&](const UnitTail *tail) { return suits(tail->strings, unit.form); });
    QList<int> lines; // of the tokens read, one by one
    for (qsizetype i = 0;; ++i) {
        for (const UnitTail *tail : std::as_const(alike)) {
            if (tail->tokens.size() == i) {
                readPastEnd(tokens);
                refuseClashingFunctions(*tail, names, lines);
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
            refuseTail(token, alike.front()->tokens[i], tokens.lastLine(), alike.front()->whats[i]);
        alike = still;
        lines.append(tokens.take().line);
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
    if (const QString clash = unitNameClash(name, messageNames(unit)); !clash.isEmpty())
        refuseListing(unitLine, clash);
    const ListingForm strings = *unit.unitStrings;
    if (!suits(strings, unit.form)) {
        const QString byteArrays = QStringLiteral("tableaux d'octets");
        const QString stringConstants = QStringLiteral("chaînes");
        const bool takesByteArrays = strings == ListingForm::Utf8ByteArrays;
        refuseListing(tailLine, QStringLiteral("ce decode est celui de --encoding %1, qui prend des %2 ; les "
                                               "constantes de l'unité sont des %3")
                                    .arg(listingFormName(strings), takesByteArrays ? byteArrays : stringConstants,
                                         takesByteArrays ? stringConstants : byteArrays));
    }
}

} // namespace ombrelis
