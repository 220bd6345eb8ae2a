/*
 * Checks a parsed listing against its own comments. Each entry's constant is deciphered with the
 * key by decode(), and the result is compared with the comment's text, the comment read in the
 * file's encoding and the result in a chosen text encoding. checks() runs every entry under each
 * candidate text encoding and keeps the reading in which the most messages match. keyProblem(),
 * fileProblem() and formProblem() judge the listing as a whole. verifyListing() gathers all but
 * the form problem into a Verification, whose report() puts problems first, then one line per
 * message, then a tally.
 */
#include "core/listing_verifier.h"

#include "core/cipher.h"
#include "core/code_listing.h"
#include "core/pascal_literal.h"
#include "core/reading_rules.h"

#include <algorithm>

namespace ombrelis {

namespace {

bool matches(const MessageCheck &check)
{
    return check.outcome == MessageCheck::Outcome::Matches;
}

// How a listing's messages are read: their comments in the file's
// encoding, their deciphered constants in the form's.
struct Reading
{
    TextEncoding comments = TextEncoding::Windows1252;
    TextEncoding texts = TextEncoding::Windows1252;
    // The program's strings are known to take UTF-8 texts: byte arrays, or
    // strings said to be UTF-8.
    bool programTakesUtf8 = false;
};

// The encoding an editor shows the file in, and the comments with it.
TextEncoding fileEncoding(const ParsedListing &listing)
{
    // A byte order mark, or bytes past 127 that read as UTF-8, make the file UTF-8; any other file
    // is taken as Windows-1252.
    return listing.byteOrderMark || listing.readsAsUtf8 ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

// The encodings the constants' texts may be in: the one said, else the
// ones the form allows, the file's first.
QList<TextEncoding> textEncodings(const ParsedListing &listing, std::optional<TextEncoding> encoding)
{
    // Byte arrays are always read as UTF-8, even when another encoding is given.
    if (listing.form == ConstantForm::ByteArrays)
        return {TextEncoding::Utf8};
    if (encoding)
        return {*encoding};
    const TextEncoding file = fileEncoding(listing);
    // For example, a file with a BOM gives {UTF-8, Windows-1252} and a plain file gives
    // {Windows-1252, UTF-8}, so checks() tries the file's own encoding first.
    return {file, file == TextEncoding::Utf8 ? TextEncoding::Windows1252 : TextEncoding::Utf8};
}

QString encodingName(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
}

// The first character the 16-bit decode() does not give back: Free
// Pascal's UTF8ToString turns U+FFFE and U+FFFF into "?", and keeps every
// other noncharacter.
std::optional<char32_t> firstLostCharacter(const QByteArray &utf8)
{
    // Decoded to code points so the test is made per character: U+FFFE is the three bytes EF BF BE
    // in UTF-8.
    const QList<uint> codePoints = decodeText(utf8, TextEncoding::Utf8).toUcs4();
    const auto found = std::find_if(codePoints.cbegin(), codePoints.cend(),
                                    [](uint c) { return c == 0xFFFE || c == 0xFFFF; });
    if (found == codePoints.cend())
        return std::nullopt;
    return *found;
}

// Whether the comment, read as the file is, is the text decode() gives:
// bytes alike are another text where the file and the form's encodings
// differ.
bool saysTheText(const QByteArray &comment, const QByteArray &decoded, const Reading &reading)
{
    // When texts are read as UTF-8, bytes that are not valid UTF-8 never match, whatever
    // decodeText makes of them.
    return (reading.texts != TextEncoding::Utf8 || isValidUtf8(decoded))
        && decodeText(comment, reading.comments) == decodeText(decoded, reading.texts);
}

MessageCheck compared(const QByteArray &name, const QByteArray &plain, const QByteArray &decoded,
                      const Reading &reading)
{
    using Outcome = MessageCheck::Outcome;
    // Starts as Matches. The chain below sets the first failing test: NotUtf8 comes before any
    // comparison, then a text mismatch, then the checks on characters for each encoding.
    MessageCheck check{name, Outcome::Matches, 0, plain, decoded, reading.comments, reading.texts};
    if (reading.texts == TextEncoding::Utf8 && reading.programTakesUtf8 && !isValidUtf8(decoded))
        check.outcome = Outcome::NotUtf8;
    else if (!saysTheText(plain, decoded, reading))
        check.outcome = plain == decoded ? Outcome::ReadOtherwise : Outcome::Differs;
    else if (reading.texts == TextEncoding::Windows1252 && !isTextIn(decoded, reading.texts))
        check.outcome = Outcome::NoWindows1252Character;
    else if (reading.texts == TextEncoding::Utf8 && reading.programTakesUtf8 && firstLostCharacter(decoded))
        check.outcome = Outcome::NonCharacter;
    // Computed for every outcome, as a byte index: "abc" against "abd" gives 2, which the report
    // shows as character 3. When one text is a prefix of the other, the index is the shorter one's
    // length.
    const auto [plainEnd, decodedEnd] = std::mismatch(plain.cbegin(), plain.cend(), decoded.cbegin(), decoded.cend());
    check.firstDifference = plainEnd - plain.cbegin();
    return check;
}

MessageCheck check(const ParsedEntry &entry, const ParsedListing &listing, const Reading &reading)
{
    using Outcome = MessageCheck::Outcome;
    const QByteArray &cle = listing.cle;
    // Tests run in order: missing comment, missing constant, raw bytes, size, key. Only an entry
    // that passes all of them is deciphered.
    if (!entry.comment)
        return {entry.name, Outcome::NoComment, 0, {}, {}};
    if (!entry.constant)
        return {entry.name, Outcome::NoConstant, 0, {}, {}};
    if (entry.rawBeyondAscii)
        return {entry.name, Outcome::ReadAsUtf8, 0, *entry.comment, *entry.constant};
    // The decoder's byte counters wrap past 254: it would never stop.
    if (std::max(entry.comment->size(), entry.constant->size()) > MaxMessageBytes)
        return {entry.name, Outcome::TooLong, 0, *entry.comment, *entry.constant};
    // With an empty key every message reports NoKey, in addition to the key's own problem line.
    if (cle.isEmpty())
        return {entry.name, Outcome::NoKey, 0, *entry.comment, *entry.constant};
    return compared(entry.name, *entry.comment, decode(cle, *entry.constant), reading);
}

// The messages read in one encoding of their texts for all: the first in
// which they all conform, else the one in which the most do. No decode()
// gives one message in one encoding and the next in another.
QList<MessageCheck> checks(const ParsedListing &listing, std::optional<TextEncoding> encoding)
{
    QList<MessageCheck> best;
    // Starts at -1 so the first encoding tried is kept even when no message matches in it.
    qsizetype bestMatching = -1;
    for (const TextEncoding texts : textEncodings(listing, encoding)) {
        // programTakesUtf8 comes from the form or an explicit UTF-8 request, not from the fallback
        // order. A UTF-8 reading tried only as a fallback therefore never yields NotUtf8 or
        // NonCharacter.
        const Reading reading{fileEncoding(listing), texts,
                              listing.form == ConstantForm::ByteArrays || encoding == TextEncoding::Utf8};
        QList<MessageCheck> read;
        for (const ParsedEntry &entry : listing.entries)
            read << check(entry, listing, reading);
        const qsizetype matching = std::count_if(read.cbegin(), read.cend(), matches);
        // The strict ">" keeps the earlier encoding on a tie, so the file's own encoding wins an
        // even count.
        if (matching > bestMatching) {
            best = read;
            bestMatching = matching;
        }
        // With no entries, 0 equals 0, so the first encoding ends the loop.
        if (matching == read.size())
            break;
    }
    return best;
}

qsizetype characters(const QByteArray &bytes, TextEncoding encoding)
{
    // Counts code points, not bytes, since the key limit is in characters.
    return decodeText(bytes, encoding).toUcs4().size();
}

qsizetype keyCharacters(const ParsedListing &listing, std::optional<TextEncoding> encoding)
{
    if (encoding)
        return characters(listing.cle, *encoding);
    // With no encoding given, a key that is valid UTF-8 counts as UTF-8: the bytes C3 A9 count as
    // 1 character, not 2.
    if (listing.form == ConstantForm::ByteArrays || isValidUtf8(listing.cle))
        return characters(listing.cle, TextEncoding::Utf8);
    return characters(listing.cle, TextEncoding::Windows1252);
}

QString keyProblem(const ParsedListing &listing, std::optional<TextEncoding> encoding)
{
    // Only the first problem found is reported: emptiness, then raw bytes, then length.
    if (listing.cle.isEmpty())
        return QStringLiteral("Clé : vide, le décodeur ne peut rien en tirer");
    if (listing.keyRawBeyondAscii)
        return QStringLiteral("Clé : ") + readingMessage(ReadingFact::RawBeyondAscii);
    const qsizetype characters = keyCharacters(listing, encoding);
    if (characters > MaxKeyCharacters)
        return QStringLiteral("Clé : %1 caractères, plus que les %2 permis").arg(characters).arg(MaxKeyCharacters);
    return {};
}

// A unit is no included file: it is compiled on its own.
QString fileProblem(const ParsedListing &listing)
{
    if (!listing.unitName.isEmpty())
        return {};
    const QString head = QStringLiteral("Fichier : ");
    // Only one file problem is reported, a trailing line comment before a byte order mark.
    if (listing.endsInLineComment)
        return head + readingMessage(ReadingFact::EndsInLineComment);
    if (listing.byteOrderMark)
        return head + readingMessage(ReadingFact::ByteOrderMark);
    return {};
}

// A byte as the report shows it: plain ASCII as itself, any other as #n.
QString shown(const QByteArray &bytes, qsizetype at)
{
    // Reached where one text ends before the other, at the prefix length.
    if (at >= bytes.size())
        return QStringLiteral("fin du texte");
    const quint8 byte = quint8(bytes[at]);
    // For example, byte 233 is shown as "#233".
    if (!isPlainAsciiByte(byte))
        return QStringLiteral("#%1").arg(byte);
    return QStringLiteral("« %1 »").arg(QLatin1Char(char(byte)));
}

QString reportLine(const MessageCheck &check)
{
    const QString head = messageLabel(check.name) + QStringLiteral(" : ");
    const QString name = QString::fromLatin1(check.name);
    switch (check.outcome) {
    case MessageCheck::Outcome::Matches:
        return head + QStringLiteral("conforme");
    case MessageCheck::Outcome::Differs:
        return head + QStringLiteral("diffère au caractère %1 (commentaire : %2, constante décodée : %3)")
                          .arg(check.firstDifference + 1)
                          .arg(shown(check.plain, check.firstDifference), shown(check.decoded, check.firstDifference));
    case MessageCheck::Outcome::NoComment:
        return head + QStringLiteral("la constante _%1 n'a pas de commentaire « // %1 »").arg(name);
    case MessageCheck::Outcome::NoConstant:
        return head + QStringLiteral("le commentaire « // %1 » n'a pas de constante _%1").arg(name);
    case MessageCheck::Outcome::TooLong:
        return head + QStringLiteral("plus de %1 octets, le décodeur ne s'arrêterait pas").arg(MaxMessageBytes);
    case MessageCheck::Outcome::NoKey:
        return head + QStringLiteral("invérifiable sans clé");
    case MessageCheck::Outcome::ReadAsUtf8:
        return head + readingMessage(ReadingFact::RawBeyondAscii);
    case MessageCheck::Outcome::NotUtf8:
        return head + QStringLiteral("déchiffrée, ce n'est pas du texte UTF-8, que le programme attend");
    case MessageCheck::Outcome::NoWindows1252Character:
        return head + readingMessage(ReadingFact::UnassignedWindows1252Byte);
    case MessageCheck::Outcome::NonCharacter:
        return head + QStringLiteral("déchiffrée, elle contient %1, un non-caractère d'Unicode, que decode ne rend "
                                     "pas tel quel")
                          .arg(codePointName(*firstLostCharacter(check.decoded)));
    case MessageCheck::Outcome::ReadOtherwise:
        return head + QStringLiteral("son commentaire, lu en %1 comme le fichier, n'est pas le texte que decode rend "
                                     "en %2 : la liste n'est pas de cette forme")
                          .arg(encodingName(check.commentEncoding), encodingName(check.textEncoding));
    }
    // Reached only for a value outside the listed outcomes.
    return head;
}

} // namespace

bool Verification::conforms() const
{
    // An empty list of checks conforms when all three problem strings are empty.
    return fileProblem.isEmpty() && keyProblem.isEmpty() && formProblem.isEmpty()
        && std::all_of(checks.cbegin(), checks.cend(), matches);
}

QStringList Verification::report() const
{
    QStringList lines;
    // Report order is file, form, key, then the messages.
    if (!fileProblem.isEmpty())
        lines << fileProblem;
    if (!formProblem.isEmpty())
        lines << formProblem;
    if (!keyProblem.isEmpty())
        lines << keyProblem;
    for (const MessageCheck &check : checks)
        lines << reportLine(check);
    const auto matching = std::count_if(checks.cbegin(), checks.cend(), matches);
    if (checks.isEmpty())
        lines << QStringLiteral("Aucun message dans la liste.");
    else
        lines << QStringLiteral("%1 message(s) conforme(s) sur %2.").arg(matching).arg(checks.size());
    return lines;
}

Verification verifyListing(const ParsedListing &listing, std::optional<TextEncoding> encoding)
{
    // The form problem is left empty: formProblem() needs a ListingForm, which this function does
    // not take.
    return {fileProblem(listing), keyProblem(listing, encoding), {}, checks(listing, encoding)};
}

QString formProblem(const ParsedListing &listing, ListingForm strings)
{
    // A unit's decode() fixes its form, so a mismatch with the requested form is reported before
    // the constants' own form is looked at.
    if (listing.unitStrings && *listing.unitStrings != strings) {
        return QStringLiteral("Forme : le decode de cette unité est celui de --encoding %1, non de --encoding %2")
            .arg(listingFormName(*listing.unitStrings), listingFormName(strings));
    }
    // Any string form requested against byte-array constants.
    if (strings != ListingForm::Utf8ByteArrays && listing.form == ConstantForm::ByteArrays) {
        return QStringLiteral("Forme : cette liste déclare des tableaux d'octets, pas les chaînes de --encoding %1 ; "
                              "refaites-la dans cette forme ou vérifiez-la sans --encoding")
            .arg(listingFormName(strings));
    }
    // What is left to refuse is only Utf8ByteArrays requested against string constants; every
    // other pairing passes.
    if (strings != ListingForm::Utf8ByteArrays || listing.form != ConstantForm::Strings)
        return {};
    return QStringLiteral("Forme : cette liste déclare des chaînes, pas les tableaux d'octets de --encoding %1 ; "
                          "refaites-la dans cette forme ou vérifiez-la sans --encoding")
        .arg(listingFormName(strings));
}

} // namespace ombrelis
