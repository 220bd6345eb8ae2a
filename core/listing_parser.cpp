#include "core/listing_parser.h"

#include "core/code_unit.h"
#include "core/name_index.h"
#include "core/pascal_identifier.h"
#include "core/pascal_tokenizer.h"
#include "core/text_encoding.h"
#include "files/byte_order_mark.h"
#include "files/failure.h"

#include <algorithm>
#include <limits>

namespace ombrelis {

namespace {

using Kind = PascalToken::Kind;

[[noreturn]] void refuse(int line, const QString &reason)
{
    throw Failure(Failure::Kind::NotAListing, reason, line);
}

QString latin1(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes);
}

bool isWord(const PascalToken &token, QByteArrayView word)
{
    return token.kind == Kind::Identifier && token.text.compare(word, Qt::CaseInsensitive) == 0;
}

bool isSymbol(const PascalToken *token, QByteArrayView symbol)
{
    return token && token->kind == Kind::Symbol && token->text == symbol;
}

bool isKey(const PascalToken &name)
{
    return isWord(name, "cle");
}

// "cle" or "_NAME": the names a listing declares.
bool isConstantName(const PascalToken &token)
{
    return isKey(token) || (token.kind == Kind::Identifier && token.text.size() > 1 && token.text.startsWith('_'));
}

// Words and directives are alike in capitals and small letters; the bytes
// of a string are not.
bool sameToken(const PascalToken &a, const PascalToken &b)
{
    if (a.kind != b.kind)
        return false;
    return a.kind == Kind::String ? a.text == b.text : a.text.compare(b.text, Qt::CaseInsensitive) == 0;
}

// The source's text from the first token to the last.
QByteArrayView sourceBetween(const PascalToken &first, const PascalToken &last)
{
    return QByteArrayView(first.text.data(), last.text.data() + last.text.size());
}

QString declarationNotRead(const PascalToken &name)
{
    return QStringLiteral("la déclaration de %1 n'est pas lue : seules « NOM = 'texte'#n; » et « NOM : "
                          "array[0..N] of Byte = (n, …); » le sont")
        .arg(latin1(name.text));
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

// The plain text a comment line gives a message: "// NAME = 'text'", on a
// line of its own, the text exactly as typed between the first apostrophe
// and the last.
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

class ListingReader
{
public:
    explicit ListingReader(QByteArrayView source)
        : m_tokens(source)
    {
    }

    ParsedListing read()
    {
        const PascalToken *first = peek();
        if (!first)
            throw Failure(Failure::Kind::NotAListing, QStringLiteral("le fichier ne contient aucune liste de codes"));
        if (isWord(*first, "unit"))
            readUnitHead();
        readConst();
        while (const PascalToken *token = peek()) {
            if (!isConstantName(*token))
                break;
            readDeclaration();
        }
        if (!m_listing.unitName.isEmpty())
            readUnitTail();
        else if (const PascalToken *token = peekCode())
            refuse(token->line, QStringLiteral("ligne inattendue dans une liste de codes"));
        if (!m_sawKey)
            throw Failure(Failure::Kind::NotAListing, QStringLiteral("la clé « cle » n'est pas déclarée"));
        if (!m_listing.unitName.isEmpty())
            checkUnit();
        return m_listing;
    }

private:
    // The next token but comments, which are noted on the way.
    const PascalToken *peek()
    {
        while (!m_next) {
            std::optional<PascalToken> token = m_tokens.next();
            if (!token)
                return nullptr;
            if (token->kind == Kind::Comment)
                noteComment(*token);
            else
                m_next = std::move(token);
        }
        return &*m_next;
    }

    // The next token, refusing what a compiler reads otherwise than it looks.
    const PascalToken *peekCode()
    {
        const PascalToken *token = peek();
        if (token)
            refuseUnread(*token);
        return token;
    }

    // Takes the token peek() gave.
    PascalToken take()
    {
        PascalToken token = std::move(*m_next);
        m_next.reset();
        m_lastLine = token.line;
        return token;
    }

    static void refuseUnread(const PascalToken &token)
    {
        if (token.kind == Kind::Unreadable)
            refuse(token.line, problemText(token));
        if (token.kind == Kind::Directive)
            refuse(token.line, QStringLiteral("une directive de compilation ({$…}) n'est pas lue"));
    }

    void noteComment(const PascalToken &token)
    {
        if (!m_sawConst || m_readingTail)
            return;
        if (const std::optional<MessageComment> comment = messageComment(token))
            entryFor(comment->name, token.line, QStringLiteral("commentaire"), &ParsedEntry::comment).comment =
                comment->plain;
    }

    // "unit NAME; interface"
    void readUnitHead()
    {
        m_unitLine = take().line;
        m_listing.unitName = expectHead([](const PascalToken &t) { return t.kind == Kind::Identifier; },
                                        QStringLiteral("« unit » n'est pas suivi du nom de l'unité"))
                                 .text.toByteArray();
        const QString name = latin1(m_listing.unitName);
        expectHead([](const PascalToken &t) { return isSymbol(&t, ";"); },
                   QStringLiteral("« ; » attendu après « unit %1 »").arg(name));
        expectHead([](const PascalToken &t) { return isWord(t, "interface"); },
                   QStringLiteral("« interface » attendu après « unit %1; »").arg(name));
    }

    template<typename Matches>
    PascalToken expectHead(Matches matches, const QString &reason)
    {
        const PascalToken *token = peekCode();
        if (!token || !matches(*token))
            refuse(token ? token->line : m_lastLine, reason);
        return take();
    }

    void readConst()
    {
        const PascalToken *token = peekCode();
        if (!token || !isWord(*token, "CONST"))
            refuse(token ? token->line : m_lastLine, QStringLiteral("« CONST » attendu"));
        take();
        m_sawConst = true;
    }

    void readDeclaration()
    {
        const PascalToken name = take();
        const PascalToken *next = peekCode();
        if (isSymbol(next, "="))
            return readStringConstant(name);
        if (isSymbol(next, ":"))
            return readByteArray(name);
        if (isSymbol(next, ":="))
            refuse(name.line, declarationNotRead(name));
        refuse(name.line, QStringLiteral("ligne inattendue dans une liste de codes"));
    }

    void readStringConstant(const PascalToken &name)
    {
        take();
        const QString what = isKey(name) ? QStringLiteral("la clé") : QStringLiteral("la constante ") + latin1(name.text);
        const PascalString string = stringValue(what, name.line);
        if (string.bytes.isEmpty() && !isKey(name))
            refuse(name.line, QStringLiteral("%1 n'est pas une chaîne lisible").arg(what));
        if (isKey(name)) {
            m_listing.keyRawBeyondAscii = string.rawBeyondAscii;
            return setKey(string.bytes, ConstantForm::Strings, name.line);
        }
        setConstant(name, string.bytes, ConstantForm::Strings, string.rawBeyondAscii);
    }

    // A string constant's value up to its ";": one string, which the
    // compiler reads as its bytes.
    PascalString stringValue(const QString &what, int line)
    {
        QList<PascalToken> value;
        bool closed = false;
        while (!closed && peek()) {
            closed = isSymbol(peek(), ";");
            value.append(take());
        }
        if (closed && value.size() == 2 && value.front().kind == Kind::String)
            return checkedString(value.front().string, what, line);
        refuseStringValue(value, closed, what, line);
    }

    static PascalString checkedString(const PascalString &string, const QString &what, int line)
    {
        if (string.zeroQuoted)
            refuse(line, QStringLiteral("%1 contient un octet 0 entre apostrophes, que le compilateur lit comme une "
                                        "espace")
                             .arg(what));
        if (!string.unicodeCharacter.isEmpty())
            refuse(line, QStringLiteral("%1 écrit « %2 » : un caractère écrit avec plus de trois chiffres (deux en "
                                        "hexadécimal) est lu par le compilateur comme un caractère Unicode, et toute "
                                        "la chaîne avec lui, non comme un octet")
                             .arg(what, latin1(string.unicodeCharacter)));
        if (!string.complete)
            refuse(line, QStringLiteral("%1 n'est pas une chaîne lisible").arg(what));
        return string;
    }

    // Why a value is not one string, as close to what its writer meant as
    // can be told.
    [[noreturn]] static void refuseStringValue(const QList<PascalToken> &value, bool closed, const QString &what, int line)
    {
        const auto any = [&](auto matches) { return std::any_of(value.cbegin(), value.cend(), matches); };
        if (any([](const PascalToken &token) { return isSymbol(&token, "+"); }))
            refuse(line, QStringLiteral("%1 joint des chaînes par « + », ce qui n'est pas lu ici").arg(what));
        // Raw bytes with an apostrophe among them: the string ends at it,
        // and one more is left open.
        const bool openedAgain = any([&](const PascalToken &token) {
            return token.problem == PascalToken::Problem::OpenString && token.line == value.front().line;
        });
        if (!value.isEmpty() && value.front().kind == Kind::String && openedAgain)
            refuse(line, QStringLiteral("%1 contient une apostrophe seule entre ses apostrophes : le compilateur ne "
                                        "la lit pas ainsi")
                             .arg(what));
        for (const PascalToken &token : value)
            refuseUnread(token);
        if (!closed)
            refuse(line, QStringLiteral("la déclaration de %1 ne finit pas par « ; »").arg(what));
        refuse(line, QStringLiteral("%1 n'est pas une chaîne lisible").arg(what));
    }

    // "NAME : array[L..H] of Byte = (v, …);"
    void readByteArray(const PascalToken &name)
    {
        take();
        const QString what = isKey(name) ? QStringLiteral("la clé") : latin1(name.text);
        const auto expect = [&](auto matches) {
            const PascalToken *token = peekCode();
            if (!token || !matches(*token))
                refuse(name.line, declarationNotRead(name));
            return take();
        };
        const auto word = [&](QByteArrayView text) { expect([&](const PascalToken &t) { return isWord(t, text); }); };
        const auto symbol = [&](QByteArrayView text) {
            return expect([&](const PascalToken &t) { return isSymbol(&t, text); });
        };
        const auto bound = [&] {
            return expect([](const PascalToken &t) {
                return t.kind == Kind::Number && t.number.base == 10 && t.number.integer;
            });
        };
        word("array");
        symbol("[");
        const PascalToken low = bound();
        symbol("..");
        const PascalToken high = bound();
        symbol("]");
        word("of");
        word("Byte");
        symbol("=");
        symbol("(");
        QByteArray bytes;
        for (bool more = true; more;) {
            const QList<PascalToken> item = valueItem();
            const PascalToken after = expect([](const PascalToken &t) { return isSymbol(&t, ",") || isSymbol(&t, ")"); });
            more = isSymbol(&after, ",");
            bytes += byteValue(item, what, name.line);
        }
        symbol(";");
        checkBounds(bytes, low, high, what, name.line);
        if (isKey(name))
            return setKey(bytes, ConstantForm::ByteArrays, name.line);
        setConstant(name, bytes, ConstantForm::ByteArrays, false);
    }

    // The tokens of one value of a byte array, up to the "," or ")" after it.
    QList<PascalToken> valueItem()
    {
        QList<PascalToken> item;
        for (const PascalToken *token = peekCode(); token && !isSymbol(token, ",") && !isSymbol(token, ")")
             && !isSymbol(token, ";");
             token = peekCode())
            item.append(take());
        return item;
    }

    // A byte array's value: decimal or $hexadecimal, as this tool writes
    // them and as every Pascal compiler reads them.
    static char byteValue(const QList<PascalToken> &item, const QString &what, int line)
    {
        const QString text = item.isEmpty() ? QString() : latin1(sourceBetween(item.front(), item.back()));
        const PascalNumber *number = item.isEmpty() || item.front().kind != Kind::Number ? nullptr
                                                                                         : &item.front().number;
        if (number && (number->base == 2 || number->base == 8))
            refuse(line, QStringLiteral("la valeur « %1 » de %2 n'est pas lue : seules les décimales et les "
                                        "hexadécimales ($A9) le sont")
                             .arg(text, what));
        if (item.size() != 1 || !number || !number->integer)
            refuse(line, QStringLiteral("la valeur « %1 » de %2 n'est pas un nombre").arg(text, what));
        if (!number->value || *number->value > 255)
            refuse(line, QStringLiteral("la valeur %1 de %2 n'est pas un octet (0 à 255)").arg(text, what));
        return char(*number->value);
    }

    // The bounds a byte array declares, against the values it gives.
    static void checkBounds(const QByteArray &bytes, const PascalToken &low, const PascalToken &high,
                            const QString &what, int line)
    {
        const auto inReach = [](const PascalToken &bound) {
            return bound.number.value && *bound.number.value <= quint64(std::numeric_limits<qint64>::max());
        };
        if (!inReach(low) || !inReach(high))
            refuse(line, QStringLiteral("les bornes de %1 (array[%2..%3]) sont hors de portée")
                             .arg(what, latin1(low.text), latin1(high.text)));
        const quint64 first = *low.number.value;
        const quint64 last = *high.number.value;
        if (last < first || last - first != quint64(bytes.size() - 1)) {
            refuse(line, QStringLiteral("%1 déclare %2 valeur(s) (array[%3..%4]) et en donne %5")
                             .arg(what)
                             .arg(last < first ? QStringLiteral("0") : QString::number(last - first + 1))
                             .arg(latin1(low.text), latin1(high.text))
                             .arg(bytes.size()));
        }
    }

    // What follows the constants in a unit: decode() as this tool writes
    // it for one kind of strings, compared token by token, so that neither
    // line ends nor blanks matter, but every word, directive and symbol.
    void readUnitTail()
    {
        m_readingTail = true;
        const QList<UnitTail> tails = unitTails();
        // The decode() that suits the constants first: a difference is told
        // against it.
        QList<const UnitTail *> alike;
        for (const UnitTail &tail : tails)
            alike.append(&tail);
        std::stable_partition(alike.begin(), alike.end(), [&](const UnitTail *tail) { return suits(tail->strings); });
        m_tailLine = peek() ? peek()->line : m_lastLine;
        for (qsizetype i = 0;; ++i) {
            for (const UnitTail *tail : alike) {
                if (tail->tokens.size() == i)
                    return endUnit(tail->strings);
            }
            const PascalToken *token = peek();
            if (token && token->kind == Kind::Unreadable)
                refuseUnread(*token);
            QList<const UnitTail *> still;
            for (const UnitTail *tail : alike) {
                if (token && sameToken(*token, tail->tokens[i]))
                    still.append(tail);
            }
            if (still.isEmpty())
                refuseTail(token, alike.front()->tokens[i]);
            alike = still;
            take();
        }
    }

    bool suits(ProgramStrings strings) const
    {
        return (strings == ProgramStrings::Unicode) == (m_listing.form == ConstantForm::ByteArrays);
    }

    [[noreturn]] void refuseTail(const PascalToken *found, const PascalToken &expected)
    {
        // A directive stands in decode() alone, where this tool writes one.
        if (found && (found->kind == Kind::Unreadable || expected.kind != Kind::Directive))
            refuseUnread(*found);
        const QString head = QStringLiteral("le decode de l'unité n'est pas celui qu'écrit Ombrelis : ");
        if (!found)
            refuse(m_lastLine, head + QStringLiteral("le fichier finit là où il écrit « %1 »").arg(latin1(expected.text)));
        refuse(found->line, head + QStringLiteral("« %1 » là où il écrit « %2 »")
                                       .arg(latin1(found->text), latin1(expected.text)));
    }

    // The unit ends with "end."; the compiler still reads the token after
    // it, and the comments before that token.
    void endUnit(ProgramStrings strings)
    {
        m_listing.unitStrings = strings;
        if (const PascalToken *after = peek())
            refuseUnread(*after);
    }

    // What the compiler requires of a unit's name, and the form its
    // decode() takes.
    void checkUnit()
    {
        const QString name = latin1(m_listing.unitName);
        if (isReservedWord(name))
            refuse(m_unitLine, QStringLiteral("« %1 » est un mot réservé de Pascal : il ne nomme pas une unité").arg(name));
        if (const QString problem = identifierLengthProblem(name.size()); !problem.isEmpty())
            refuse(m_unitLine, QStringLiteral("le nom d'unité %1 a %2 caractères : %3").arg(name).arg(name.size()).arg(problem));
        QList<QByteArray> declared{"cle", "decode"};
        for (const ParsedEntry &entry : std::as_const(m_listing.entries)) {
            if (entry.constant)
                declared.append('_' + entry.name);
        }
        for (const QByteArray &taken : std::as_const(declared)) {
            if (m_listing.unitName.compare(taken, Qt::CaseInsensitive) == 0)
                refuse(m_unitLine, QStringLiteral("l'unité ne peut s'appeler « %1 », nom qu'elle déclare déjà").arg(name));
        }
        const ProgramStrings strings = *m_listing.unitStrings;
        const bool takesByteArrays = strings == ProgramStrings::Unicode;
        if (!suits(strings)) {
            refuse(m_tailLine, QStringLiteral("ce decode est celui de --encoding %1, qui prend des %2 ; les "
                                              "constantes de l'unité sont des %3")
                                   .arg(programStringsName(strings),
                                        takesByteArrays ? QStringLiteral("tableaux d'octets") : QStringLiteral("chaînes"),
                                        takesByteArrays ? QStringLiteral("chaînes") : QStringLiteral("tableaux d'octets")));
        }
    }

    void setKey(const QByteArray &value, ConstantForm form, int line)
    {
        if (m_sawKey)
            refuse(line, QStringLiteral("la clé est déclarée deux fois"));
        m_listing.cle = value;
        m_listing.form = form;
        m_sawKey = true;
    }

    // decode() takes the key and the constants in one form.
    void setConstant(const PascalToken &declared, const QByteArray &value, ConstantForm form, bool rawBeyondAscii)
    {
        const int line = declared.line;
        const QByteArray name = declared.text.sliced(1).toByteArray();
        if (const QString problem = identifierLengthProblem(declared.text.size()); !problem.isEmpty())
            refuse(line, QStringLiteral("le nom %1 a %2 caractères : %3")
                             .arg(latin1(declared.text))
                             .arg(declared.text.size())
                             .arg(problem));
        ParsedEntry &entry = entryFor(name, line, QStringLiteral("constante"), &ParsedEntry::constant);
        if (form != m_listing.form) {
            refuse(line, form == ConstantForm::ByteArrays
                             ? QStringLiteral("la constante _%1 est un tableau d'octets, la clé une chaîne").arg(latin1(name))
                             : QStringLiteral("la constante _%1 est une chaîne, la clé un tableau d'octets").arg(latin1(name)));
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
            refuse(line, QStringLiteral("%1 de %2 avant la clé").arg(what, latin1(name)));
        // Pascal does not tell capitals from small letters in names.
        const auto known = m_entryIndex.find(name, [&](qsizetype index) {
            return m_listing.entries[index].name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (known) {
            ParsedEntry &entry = m_listing.entries[*known];
            if (entry.*part)
                refuse(line, QStringLiteral("%1 de %2 en double").arg(what, latin1(name)));
            return entry;
        }
        m_entryIndex.insert(name, m_listing.entries.size());
        m_listing.entries.append({name, std::nullopt, std::nullopt});
        return m_listing.entries.last();
    }

    PascalTokenizer m_tokens;
    std::optional<PascalToken> m_next;
    int m_lastLine = 0;
    int m_unitLine = 0;
    int m_tailLine = 0;
    ParsedListing m_listing;
    bool m_sawConst = false;
    bool m_sawKey = false;
    bool m_readingTail = false; // its comments give no message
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
