#include "core/listing_verifier.h"

#include "core/cipher.h"
#include "core/code_listing.h"
#include "core/pascal_literal.h"

#include <algorithm>

namespace ombrelis {

namespace {

bool matches(const MessageCheck &check)
{
    return check.outcome == MessageCheck::Outcome::Matches;
}

MessageCheck compare(const QByteArray &name, const QByteArray &plain, const QByteArray &decoded)
{
    const auto [plainEnd, decodedEnd] = std::mismatch(plain.cbegin(), plain.cend(), decoded.cbegin(), decoded.cend());
    if (plainEnd == plain.cend() && decodedEnd == decoded.cend())
        return {name, MessageCheck::Outcome::Matches, 0, plain, decoded};
    return {name, MessageCheck::Outcome::Differs, plainEnd - plain.cbegin(), plain, decoded};
}

// The five bytes Windows-1252 gives no character: converted to the
// program's strings, they come back as "?".
bool hasNoWindows1252Character(const QByteArray &bytes)
{
    return std::any_of(bytes.cbegin(), bytes.cend(), [](char c) {
        const quint8 byte = quint8(c);
        return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
    });
}

// Whether the constants' texts are Windows-1252, as said or, unsaid, as a
// file of strings that does not read as UTF-8 holds them.
bool textIsWindows1252(const ParsedListing &listing, std::optional<TextEncoding> encoding)
{
    return listing.form == ConstantForm::Strings
        && (encoding == TextEncoding::Windows1252 || (!encoding && !listing.readsAsUtf8));
}

// Whether the comment says the constant's text, its bytes aside: an editor
// may have saved the listing in another encoding than its constants', which
// only ASCII and #n, they do not notice.
bool saysTheSameText(const QByteArray &comment, const QByteArray &decoded, const ParsedListing &listing,
                     std::optional<TextEncoding> encoding)
{
    const TextEncoding saved = listing.byteOrderMark || listing.readsAsUtf8 ? TextEncoding::Utf8
                                                                            : TextEncoding::Windows1252;
    QList<TextEncoding> constants{TextEncoding::Utf8, TextEncoding::Windows1252};
    if (listing.form == ConstantForm::ByteArrays)
        constants = {TextEncoding::Utf8};
    else if (encoding)
        constants = {*encoding};
    const QString shown = decodeText(comment, saved);
    return std::any_of(constants.cbegin(), constants.cend(), [&](TextEncoding reading) {
        return (reading != TextEncoding::Utf8 || isValidUtf8(decoded)) && decodeText(decoded, reading) == shown;
    });
}

// A program of UTF-8 strings takes the text as UTF-8, and the 16-bit
// decoder rebuilds its string from UTF-8 (any other bytes, and U+FFFE and
// U+FFFF, come back as "?").
MessageCheck checkedAsUtf8(const MessageCheck &check, const ParsedListing &listing,
                           std::optional<TextEncoding> encoding)
{
    const bool textIsUtf8 = listing.form == ConstantForm::ByteArrays || encoding == TextEncoding::Utf8;
    if (!textIsUtf8 || check.outcome != MessageCheck::Outcome::Matches)
        return check;
    MessageCheck notText = check;
    if (!isValidUtf8(check.decoded))
        notText.outcome = MessageCheck::Outcome::NotUtf8;
    else if (firstNonCharacter(decodeText(check.decoded, TextEncoding::Utf8)))
        notText.outcome = MessageCheck::Outcome::NonCharacter;
    return notText;
}

MessageCheck check(const ParsedEntry &entry, const ParsedListing &listing, std::optional<TextEncoding> encoding)
{
    using Outcome = MessageCheck::Outcome;
    const QByteArray &cle = listing.cle;
    if (!entry.comment)
        return {entry.name, Outcome::NoComment, 0, {}, {}};
    if (!entry.constant)
        return {entry.name, Outcome::NoConstant, 0, {}, {}};
    // Free Pascal reads its source as UTF-8 with -FcUTF8, {$codepage utf8}
    // and in its delphiunicode mode, whatever the file: raw bytes past 127
    // are then other bytes.
    if (entry.rawBeyondAscii)
        return {entry.name, Outcome::ReadAsUtf8, 0, *entry.comment, *entry.constant};
    // The decoder's byte counters wrap past 254: it would never stop.
    if (std::max(entry.comment->size(), entry.constant->size()) > MaxMessageBytes)
        return {entry.name, Outcome::TooLong, 0, *entry.comment, *entry.constant};
    if (cle.isEmpty())
        return {entry.name, Outcome::NoKey, 0, *entry.comment, *entry.constant};
    MessageCheck compared = compare(entry.name, *entry.comment, decode(cle, *entry.constant));
    if (compared.outcome == Outcome::Differs && saysTheSameText(compared.plain, compared.decoded, listing, encoding))
        compared.outcome = Outcome::Matches;
    if (compared.outcome == Outcome::Matches && textIsWindows1252(listing, encoding)
        && hasNoWindows1252Character(compared.decoded)) {
        compared.outcome = Outcome::NoWindows1252Character;
    }
    return checkedAsUtf8(compared, listing, encoding);
}

qsizetype characters(const QByteArray &bytes, TextEncoding encoding)
{
    return decodeText(bytes, encoding).toUcs4().size();
}

qsizetype keyCharacters(const ParsedListing &listing, std::optional<TextEncoding> encoding)
{
    if (encoding)
        return characters(listing.cle, *encoding);
    if (listing.form == ConstantForm::ByteArrays || isValidUtf8(listing.cle))
        return characters(listing.cle, TextEncoding::Utf8);
    return characters(listing.cle, TextEncoding::Windows1252);
}

QString keyProblem(const ParsedListing &listing, std::optional<TextEncoding> encoding)
{
    if (listing.cle.isEmpty())
        return QStringLiteral("Clé : vide, le décodeur ne peut rien en tirer");
    if (listing.keyRawBeyondAscii)
        return QStringLiteral("Clé : écrite octet par octet au-delà de l'ASCII, ce qu'un compilateur qui lit la "
                              "source en UTF-8 ne lit pas tel quel");
    const qsizetype characters = keyCharacters(listing, encoding);
    if (characters > MaxKeyCharacters)
        return QStringLiteral("Clé : %1 caractères, plus que les %2 permis").arg(characters).arg(MaxKeyCharacters);
    return {};
}

// Compilers that read a file's first bytes as a byte order mark take its
// text as UTF-8; Free Pascal then refuses to include it in a source it
// reads otherwise. A unit is no included file: it is compiled on its own.
QString fileProblem(const ParsedListing &listing)
{
    if (listing.endsInLineComment && listing.unitName.isEmpty()) {
        return QStringLiteral("Fichier : il finit sur un commentaire « // » sans fin de ligne, qui, inclus ({$I}), se "
                              "poursuit sur le reste de la ligne qui l'inclut ; finissez-le par une fin de ligne");
    }
    if (!listing.byteOrderMark || !listing.unitName.isEmpty())
        return {};
    return QStringLiteral("Fichier : il commence par une marque d'ordre des octets UTF-8 (BOM), avec laquelle Free "
                          "Pascal refuse de l'inclure ({$I}) dans une source qui n'est pas en UTF-8 ; "
                          "enregistrez-le sans");
}

// A byte as the report shows it: plain ASCII as itself, any other as #n.
QString shown(const QByteArray &bytes, qsizetype at)
{
    if (at >= bytes.size())
        return QStringLiteral("fin du texte");
    const quint8 byte = quint8(bytes[at]);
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
        return head + QStringLiteral("écrite octet par octet au-delà de l'ASCII, ce qu'un compilateur qui lit la "
                                     "source en UTF-8 ne lit pas tel quel");
    case MessageCheck::Outcome::NotUtf8:
        return head + QStringLiteral("déchiffrée, ce n'est pas du texte UTF-8, que le programme attend");
    case MessageCheck::Outcome::NoWindows1252Character:
        return head + QStringLiteral("déchiffrée, elle contient un octet sans caractère en Windows-1252 (129, 141, "
                                     "143, 144 ou 157), que decode rend par « ? »");
    case MessageCheck::Outcome::NonCharacter:
        return head + QStringLiteral("déchiffrée, elle contient %1, un non-caractère d'Unicode, que decode ne rend "
                                     "pas tel quel")
                          .arg(codePointName(*firstNonCharacter(decodeText(check.decoded, TextEncoding::Utf8))));
    }
    return head;
}

} // namespace

bool Verification::conforms() const
{
    return fileProblem.isEmpty() && keyProblem.isEmpty() && formProblem.isEmpty()
        && std::all_of(checks.cbegin(), checks.cend(), matches);
}

QStringList Verification::report() const
{
    QStringList lines;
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
    Verification verification{fileProblem(listing), keyProblem(listing, encoding), {}, {}};
    for (const ParsedEntry &entry : listing.entries)
        verification.checks << check(entry, listing, encoding);
    return verification;
}

QString formProblem(const ParsedListing &listing, ProgramStrings strings)
{
    if (listing.unitStrings && *listing.unitStrings != strings) {
        return QStringLiteral("Forme : le decode de cette unité est celui de --encoding %1, non de --encoding %2")
            .arg(programStringsName(*listing.unitStrings), programStringsName(strings));
    }
    if (strings != ProgramStrings::Unicode && listing.form == ConstantForm::ByteArrays) {
        return QStringLiteral("Forme : cette liste déclare des tableaux d'octets, pas les chaînes de --encoding %1 ; "
                              "refaites-la dans cette forme ou vérifiez-la sans --encoding")
            .arg(programStringsName(strings));
    }
    if (strings != ProgramStrings::Unicode || listing.form != ConstantForm::Strings)
        return {};
    return QStringLiteral("Forme : cette liste déclare des chaînes, pas les tableaux d'octets de --encoding %1 ; "
                          "refaites-la dans cette forme ou vérifiez-la sans --encoding")
        .arg(programStringsName(strings));
}

} // namespace ombrelis
