#include "core/listing_parser.h"

#include "base/byte_order_mark.h"
#include "base/failure.h"
#include "core/listing_tokens.h"
#include "core/listing_values.h"
#include "core/name_index.h"
#include "core/pascal_identifier.h"
#include "core/text_encoding.h"
#include "core/unit_reading.h"

#include <algorithm>

// The grammar read, over the tokens of PascalTokenizer; comments are passed
// over, but a line "// NAME = 'text'" after "CONST" gives message NAME its
// plain text. Anything else, and any token the reading rules refuse, is
// refused with its line.
//
//   file        = [ unit-head ] "CONST" { declaration } [ unit-tail ] .
//   unit-head   = "unit" name ";" switches "interface" .
//   switches    = the directives this tool writes, word for word .
//   declaration = ( "cle" | "_" name ) ( "=" string | ":" byte-array ) ";" .
//   string      = { "'" { byte | "''" } "'" | "#" digits | "#$" hex-digits } .
//   byte-array  = "array" "[" integer ".." integer "]" "of" "Byte"
//                 "=" "(" byte-value { "," byte-value } ")" .
//   byte-value  = digits | "$" hex-digits .
//   unit-tail   = the decode() and message functions this tool writes for one
//                 form, token for token, ending "end." [ name ] .
//
// A string is one token, without blanks between its parts; "cle" is
// declared once, before any message; the key and the constants share one
// form; a byte array's bounds count its values.

namespace ombrelis {

namespace {

using Kind = PascalToken::Kind;

bool isKey(const PascalToken &name)
{
    return name.kind == Kind::Identifier && identifierName(name).compare("cle", Qt::CaseInsensitive) == 0;
}

// "cle" or "_NAME", escaped or not ("&_NAME"): the names a listing declares.
bool isConstantName(const PascalToken &token)
{
    const QByteArrayView name = identifierName(token);
    return isKey(token) || (token.kind == Kind::Identifier && name.size() > 1 && name.startsWith('_'));
}

QByteArrayView trimmedBlanks(QByteArrayView text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    while (!text.isEmpty() && blank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    return text;
}

// The plain text a comment line gives a message: "// NAME = 'text'", with
// no code before it on its line (comments may stand there), the text
// exactly as typed between the first apostrophe and the last.
struct MessageComment
{
    QByteArray name;
    QByteArray plain;
};

std::optional<MessageComment> messageComment(const PascalToken &comment)
{
    if (!comment.startsLine || !comment.text.startsWith("//"))
        return std::nullopt;
    QByteArrayView text = trimmedBlanks(comment.text.sliced(2));
    const qsizetype nameSize = identifierLength(text);
    const QByteArrayView name = text.first(nameSize);
    text = trimmedBlanks(text.sliced(nameSize));
    if (nameSize == 0 || !text.startsWith('='))
        return std::nullopt;
    text = trimmedBlanks(text.sliced(1));
    if (text.size() < 2 || !text.startsWith('\'') || !text.endsWith('\''))
        return std::nullopt;
    return MessageComment{name.toByteArray(), text.sliced(1, text.size() - 2).toByteArray()};
}

class ListingReader
{
public:
    explicit ListingReader(QByteArrayView source)
        : m_tokens(source, [this](const PascalToken &comment) { noteComment(comment); })
    {
    }

    ParsedListing read()
    {
        const PascalToken *first = m_tokens.peek();
        if (!first)
            throw Failure(Failure::Kind::NotAListing, QStringLiteral("le fichier ne contient aucune liste de codes"));
        const int unitLine = first->line;
        if (isWord(*first, "unit")) {
            m_tokens.take();
            m_listing.unitName = readUnitHead(m_tokens);
        }
        readConst();
        while (const PascalToken *token = m_tokens.peek()) {
            if (!isConstantName(*token))
                break;
            readDeclaration();
        }
        const bool unit = !m_listing.unitName.isEmpty();
        const int tailLine = m_tokens.peek() ? m_tokens.peek()->line : m_tokens.lastLine();
        if (unit) {
            m_messagesEnded = true;
            m_listing.unitStrings = readUnitTail(m_tokens, m_listing);
        } else if (const PascalToken *token = m_tokens.peekCode()) {
            refuseListing(token->line, QStringLiteral("ligne inattendue dans une liste de codes"));
        }
        if (!m_sawKey)
            throw Failure(Failure::Kind::NotAListing, QStringLiteral("la clé « cle » n'est pas déclarée"));
        if (unit)
            checkUnit(m_listing, unitLine, tailLine);
        m_listing.endsInLineComment = m_tokens.endsInLineComment();
        return m_listing;
    }

private:
    void noteComment(const PascalToken &token)
    {
        if (!m_sawConst || m_messagesEnded)
            return;
        if (const std::optional<MessageComment> comment = messageComment(token))
            entryFor(comment->name, token.line, QStringLiteral("commentaire"), &ParsedEntry::comment).comment =
                comment->plain;
    }

    void readConst()
    {
        m_tokens.expect([](const PascalToken &t) { return isWord(t, "CONST"); }, QStringLiteral("« CONST » attendu"));
        m_sawConst = true;
    }

    void readDeclaration()
    {
        const PascalToken name = m_tokens.take();
        const PascalToken *next = m_tokens.peekCode();
        if (isSymbol(next, "="))
            return readStringConstant(name);
        if (isSymbol(next, ":"))
            return readByteArrayConstant(name);
        if (isSymbol(next, ":="))
            refuseListing(name.line, declarationNotRead(name));
        refuseListing(name.line, QStringLiteral("ligne inattendue dans une liste de codes"));
    }

    void readStringConstant(const PascalToken &name)
    {
        m_tokens.take();
        const QString what = isKey(name) ? QStringLiteral("la clé")
                                         : QStringLiteral("la constante ") + QString::fromLatin1(name.text);
        const PascalString string = readStringValue(m_tokens, what, name.line);
        if (string.bytes.isEmpty() && !isKey(name))
            refuseListing(name.line, QStringLiteral("%1 n'est pas une chaîne lisible").arg(what));
        if (isKey(name)) {
            m_listing.keyRawBeyondAscii = string.rawBeyondAscii;
            return setKey(string.bytes, ConstantForm::Strings, name.line);
        }
        setConstant(name, string.bytes, ConstantForm::Strings, string.rawBeyondAscii);
    }

    void readByteArrayConstant(const PascalToken &name)
    {
        m_tokens.take();
        const QString what = isKey(name) ? QStringLiteral("la clé") : QString::fromLatin1(name.text);
        const QByteArray bytes = readByteArray(m_tokens, name, what);
        if (isKey(name))
            return setKey(bytes, ConstantForm::ByteArrays, name.line);
        setConstant(name, bytes, ConstantForm::ByteArrays, false);
    }

    void setKey(const QByteArray &value, ConstantForm form, int line)
    {
        if (m_sawKey)
            refuseListing(line, QStringLiteral("la clé est déclarée deux fois"));
        m_listing.cle = value;
        m_listing.form = form;
        m_sawKey = true;
    }

    // decode() takes the key and the constants in one form.
    void setConstant(const PascalToken &declared, const QByteArray &value, ConstantForm form, bool rawBeyondAscii)
    {
        const int line = declared.line;
        const QByteArrayView declaredName = identifierName(declared);
        const QByteArray name = declaredName.sliced(1).toByteArray();
        if (const QString problem = identifierLengthProblem(declaredName.size()); !problem.isEmpty())
            refuseListing(line, QStringLiteral("le nom %1 a %2 caractères : %3")
                                    .arg(QString::fromLatin1(declaredName))
                                    .arg(declaredName.size())
                                    .arg(problem));
        ParsedEntry &entry = entryFor(name, line, QStringLiteral("constante"), &ParsedEntry::constant);
        if (form != m_listing.form) {
            refuseListing(line, form == ConstantForm::ByteArrays
                                    ? QStringLiteral("la constante _%1 est un tableau d'octets, la clé une chaîne")
                                          .arg(QString::fromLatin1(name))
                                    : QStringLiteral("la constante _%1 est une chaîne, la clé un tableau d'octets")
                                          .arg(QString::fromLatin1(name)));
        }
        entry.constant = value;
        entry.rawBeyondAscii = rawBeyondAscii;
    }

    // The entry of that name, made on its first line; refuses a second
    // comment or a second constant for one name, and any before the key.
    ParsedEntry &entryFor(const QByteArray &name, int line, const QString &what,
                          std::optional<QByteArray> ParsedEntry::*part)
    {
        if (!m_sawKey)
            refuseListing(line, QStringLiteral("%1 de %2 avant la clé").arg(what, QString::fromLatin1(name)));
        // Pascal does not tell capitals from small letters in names.
        const auto known = m_entryIndex.find(name, [&](qsizetype index) {
            return m_listing.entries[index].name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (known) {
            ParsedEntry &entry = m_listing.entries[*known];
            if (entry.*part)
                refuseListing(line, QStringLiteral("%1 de %2 en double").arg(what, QString::fromLatin1(name)));
            return entry;
        }
        m_entryIndex.insert(name, m_listing.entries.size());
        m_listing.entries.append({name, std::nullopt, std::nullopt});
        return m_listing.entries.last();
    }

    ListingTokens m_tokens;
    ParsedListing m_listing;
    bool m_sawConst = false;
    bool m_sawKey = false;
    bool m_messagesEnded = false; // the comments of a unit's decode() give none
    // The entries by name in small letters: lookups stay constant however
    // long the listing.
    NameIndex m_entryIndex;
};

} // namespace

QString messageLabel(const QByteArray &name)
{
    // "mess12" is slot 12.
    const QByteArray number = name.startsWith("mess") ? name.mid(4) : QByteArray();
    const bool slot = !number.isEmpty() && std::all_of(number.cbegin(), number.cend(), [](char c) {
        return c >= '0' && c <= '9';
    });
    return QStringLiteral("Message %1").arg(QString::fromLatin1(slot ? number : name));
}

ParsedListing parseListing(const QByteArray &bytes)
{
    const QByteArray source = withoutByteOrderMark(bytes);
    ParsedListing listing = ListingReader(source).read();
    listing.byteOrderMark = startsWithByteOrderMark(bytes);
    listing.readsAsUtf8 = likelyEncoding(bytes) == TextEncoding::Utf8;
    return listing;
}

} // namespace ombrelis
