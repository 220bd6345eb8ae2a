/*
 * Maps what the tokenizer and the string reader note onto one shared table of rules, each pairing
 * a fact with a verdict and a French message with %1/%2 blanks. rules() builds the table and
 * readingRules() keeps it for the program's life. ruleOf() looks up a fact's rule there, and
 * verdictOf() and readingMessage() answer from that rule. tokenFact() and stringFacts() turn a
 * token or a string constant into facts. tokenMessage() fills the illegal-character message with
 * the byte's value and, when printable, the character itself.
 */
#include "core/reading_rules.h"

#include "core/text_encoding.h"

#include <algorithm>

namespace ombrelis {

namespace {

using enum ReadingFact;
using enum ReadingVerdict;

// "129, 141, 143, 144 ou 157"
QString unassignedBytesNamed()
{
    // Collects the byte values as decimal text, smallest first, in the order
    // unassignedWindows1252Bytes() gives them.
    QStringList values;
    for (const quint8 byte : unassignedWindows1252Bytes())
        values << QString::number(byte);
    // The last value is taken off so the rest join with commas and it follows " ou ": values 1, 2
    // and 3 give "1, 2 ou 3".
    const QString last = values.takeLast();
    return values.join(QStringLiteral(", ")) + QStringLiteral(" ou ") + last;
}

QList<ReadingRule> rules()
{
    // One rule per fact; ruleOf() returns the first match, so a duplicated fact's later rule is
    // never read.
    return {
        {IllegalCharacter, Refused,
         QStringLiteral("octet %1%2 hors d'une chaîne et d'un commentaire : le compilateur s'arrête sur ce "
                        "caractère, qu'il ne lit pas")},
        {OpenString, Refused, QStringLiteral("une chaîne ouverte par une apostrophe ne se ferme pas sur sa ligne")},
        {OpenComment, Refused,
         QStringLiteral("un commentaire ouvert ici ne se ferme pas : le compilateur lit tout le reste du fichier "
                        "comme un commentaire")},
        {NestedComment, Refused, QStringLiteral("un commentaire ouvert dans un autre n'est pas lu")},
        {EndOfFileMark, Refused,
         QStringLiteral("octet 26 (^Z) : le compilateur cesse de lire le fichier à cet endroit")},
        {ZeroAfterName, Refused,
         QStringLiteral("octet 0 juste après un nom : le compilateur saute l'octet qui le suit")},
        {Directive, Refused, QStringLiteral("une directive de compilation ({$…}) n'est pas lue")},
        {ZeroQuoted, Refused,
         QStringLiteral("%1 contient un octet 0 entre apostrophes, que le compilateur lit comme une espace")},
        {UnicodeCharacter, Refused,
         QStringLiteral("%1 écrit « %2 » : un caractère écrit avec plus de trois chiffres (deux en hexadécimal) est "
                        "lu par le compilateur comme un caractère Unicode, et toute la chaîne avec lui, non comme un "
                        "octet")},
        {IncompleteString, Refused, QStringLiteral("%1 n'est pas une chaîne lisible")},
        // Free Pascal reads its source as UTF-8 with -FcUTF8, {$codepage
        // utf8} and in its delphiunicode mode, whatever the file: raw bytes
        // past 127 are then other bytes.
        {RawBeyondAscii, NotConforming,
         QStringLiteral("écrite octet par octet au-delà de l'ASCII, ce qu'un compilateur qui lit la source en UTF-8 "
                        "ne lit pas tel quel")},
        {EndsInLineComment, NotConforming,
         QStringLiteral("il finit sur un commentaire « // » sans fin de ligne, qui, inclus ({$I}), se poursuit sur "
                        "le reste de la ligne qui l'inclut ; finissez-le par une fin de ligne")},
        // Compilers that read a file's first bytes as a byte order mark take
        // its text as UTF-8; Free Pascal then refuses to include it in a
        // source it reads otherwise.
        {ByteOrderMark, NotConforming,
         QStringLiteral("il commence par une marque d'ordre des octets UTF-8 (BOM), avec laquelle Free Pascal refuse "
                        "de l'inclure ({$I}) dans une source qui n'est pas en UTF-8 ; enregistrez-le sans")},
        {UnassignedWindows1252Byte, NotConforming,
         QStringLiteral("déchiffrée, elle contient un octet sans caractère en Windows-1252 (%1), que decode rend par "
                        "« ? »")
             .arg(unassignedBytesNamed())},
    };
}

// Requires every ReadingFact to have a rule in the table, since the found iterator is dereferenced
// without a check against the end.
const ReadingRule &ruleOf(ReadingFact fact)
{
    const QList<ReadingRule> &all = readingRules();
    return *std::find_if(all.cbegin(), all.cend(), [fact](const ReadingRule &rule) { return rule.fact == fact; });
}

// Maps each tokenizer problem to the fact of the same name; Problem::None breaks out and yields
// nothing.
std::optional<ReadingFact> problemFact(PascalToken::Problem problem)
{
    switch (problem) {
    case PascalToken::Problem::IllegalCharacter: return IllegalCharacter;
    case PascalToken::Problem::OpenString: return OpenString;
    case PascalToken::Problem::OpenComment: return OpenComment;
    case PascalToken::Problem::NestedComment: return NestedComment;
    case PascalToken::Problem::EndOfFileMark: return EndOfFileMark;
    case PascalToken::Problem::ZeroAfterName: return ZeroAfterName;
    case PascalToken::Problem::None: break;
    }
    return std::nullopt;
}

} // namespace

const QList<ReadingRule> &readingRules()
{
    // Built on the first call only, as a function-local static; later calls return the same list,
    // so references into it stay valid.
    static const QList<ReadingRule> all = rules();
    return all;
}

ReadingVerdict verdictOf(ReadingFact fact)
{
    return ruleOf(fact).verdict;
}

QString readingMessage(ReadingFact fact, const QStringList &filling)
{
    // Filled in one pass: a text put in is not read for blanks again.
    const QString &message = ruleOf(fact).message;
    // Only the first two filling entries are used; an empty list returns the message with its
    // blanks unfilled.
    switch (filling.size()) {
    case 0: return message;
    case 1: return message.arg(filling[0]);
    default: return message.arg(filling[0], filling[1]);
    }
}

std::optional<ReadingFact> tokenFact(const PascalToken &token)
{
    // A directive is a fact whatever its problem field holds, so this test comes before the
    // Unreadable check.
    if (token.kind == PascalToken::Kind::Directive)
        return Directive;
    // Every other readable kind, comments included, carries no fact.
    if (token.kind != PascalToken::Kind::Unreadable)
        return std::nullopt;
    return problemFact(token.problem);
}

QString tokenMessage(const PascalToken &token)
{
    const std::optional<ReadingFact> fact = tokenFact(token);
    if (!fact)
        return {};
    // Only IllegalCharacter has blanks among the token facts, so the others are returned as
    // written.
    if (*fact != IllegalCharacter)
        return readingMessage(*fact);
    // The token's first byte is the one the compiler stops on; the text must not be empty.
    const quint8 byte = quint8(token.text.front());
    // Bytes 33 to 126 show as themselves, while space, control bytes and bytes past 127 would
    // print blank or differently, so only the value is given for them.
    const bool printable = byte > 32 && byte < 127;
    const QString shown = printable ? QStringLiteral(" (« %1 »)").arg(QLatin1Char(char(byte))) : QString();
    // For a '$' this gives "octet 36 (« $ »)", and for byte 7 just "octet 7".
    return readingMessage(*fact, {QString::number(byte), shown});
}

// Facts are appended in the enum's order, so a caller reports them in that fixed order; a string
// with none yields an empty list.
QList<ReadingFact> stringFacts(const PascalString &string)
{
    QList<ReadingFact> facts;
    if (string.zeroQuoted)
        facts << ZeroQuoted;
    if (!string.unicodeCharacter.isEmpty())
        facts << UnicodeCharacter;
    if (!string.complete)
        facts << IncompleteString;
    if (string.rawBeyondAscii)
        facts << RawBeyondAscii;
    return facts;
}

} // namespace ombrelis
