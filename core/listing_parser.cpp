#include "core/listing_parser.h"

#include "core/name_index.h"
#include "core/pascal_literal.h"
#include "core/pascal_source.h"
#include "core/text_encoding.h"
#include "files/byte_order_mark.h"
#include "files/failure.h"
#include "files/line_split.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace ombrelis {

namespace {

// Compilers tell identifiers apart by their first 127 characters only, and
// take none longer than 255.
constexpr qsizetype SignificantCharacters = 127;
constexpr qsizetype MaxIdentifierCharacters = 255;

const QString DeclarationsRead = QStringLiteral("seules « NOM = 'texte'#n; » et « NOM : array[0..N] of Byte = (n, …); » "
                                                "le sont");

[[noreturn]] void refuse(int line, const QString &reason)
{
    throw Failure(Failure::Kind::NotAListing, reason, line);
}

// A line's code without its comments; a comment a compiler reads otherwise
// than as a passing remark is refused.
QByteArray codeOf(const QByteArray &raw, int line)
{
    const CodeLine code = withoutComments(raw);
    if (!code.unread.isEmpty())
        refuse(line, code.unread);
    return code.code;
}

// The value of a string constant: this tool's escaped form, or the raw bytes
// between two apostrophes as older listings wrote them. What a compiler
// would not read as these bytes is refused: an apostrophe left single in a
// raw constant, a zero byte (read as a space).
std::optional<QByteArray> constantValue(const QByteArray &literal, const QString &name, int line)
{
    if (literal.contains('\0'))
        refuse(line, QStringLiteral("%1 contient un octet 0 entre apostrophes, que le compilateur lit comme une espace")
                         .arg(name));
    if (auto parsed = parsePascalString(literal))
        return parsed;
    if (countOutsideQuotes(literal, '+') > 0)
        refuse(line, QStringLiteral("%1 joint des chaînes par « + », ce qui n'est pas lu ici").arg(name));
    if (literal.size() < 2 || !literal.startsWith('\'') || !literal.endsWith('\''))
        return std::nullopt;
    const QByteArray raw = literal.mid(1, literal.size() - 2);
    if (raw.contains('\''))
        refuse(line, QStringLiteral("%1 contient une apostrophe seule entre ses apostrophes : le compilateur ne la "
                                    "lit pas ainsi")
                         .arg(name));
    return raw;
}

// One value of a byte array: decimal or $hexadecimal, as this tool writes
// them and as every Pascal compiler reads them.
char byteValue(const QString &value, const QString &name, int line)
{
    static const QRegularExpression number(QStringLiteral("^(\\d+|\\$[0-9A-Fa-f]+)$"));
    if (!number.match(value).hasMatch()) {
        if (value.startsWith(u'%') || value.startsWith(u'&'))
            refuse(line, QStringLiteral("la valeur « %1 » de %2 n'est pas lue : seules les décimales et les "
                                        "hexadécimales ($A9) le sont")
                             .arg(value, name));
        refuse(line, QStringLiteral("la valeur « %1 » de %2 n'est pas un nombre").arg(value, name));
    }
    bool ok = false;
    const qulonglong byte = value.startsWith(u'$') ? value.mid(1).toULongLong(&ok, 16) : value.toULongLong(&ok, 10);
    if (!ok || byte > 255)
        refuse(line, QStringLiteral("la valeur %1 de %2 n'est pas un octet (0 à 255)").arg(value, name));
    return char(byte);
}

// A byte array's values, checked against the bounds it declares.
QByteArray byteArrayValues(const QString &name, const QString &low, const QString &high, const QString &values,
                           int line)
{
    QByteArray bytes;
    for (const QString &word : values.split(u','))
        bytes += byteValue(word.trimmed(), name, line);
    bool lowOk = false;
    bool highOk = false;
    const qint64 first = low.toLongLong(&lowOk);
    const qint64 last = high.toLongLong(&highOk);
    if (!lowOk || !highOk)
        refuse(line, QStringLiteral("les bornes de %1 (array[%2..%3]) sont hors de portée").arg(name, low, high));
    // last - first cannot overflow, both being positive.
    if (last < first || last - first != bytes.size() - 1) {
        refuse(line, QStringLiteral("%1 déclare %2 valeur(s) (array[%3..%4]) et en donne %5")
                         .arg(name)
                         .arg(last < first ? QStringLiteral("0") : QString::number(qulonglong(last - first) + 1))
                         .arg(low, high)
                         .arg(bytes.size()));
    }
    return bytes;
}

// A compiler stops reading a source at ^Z, even inside a comment: what
// follows would be lost to it.
void refuseEndOfFileMark(QByteArrayView line, int number)
{
    if (line.contains('\x1a'))
        refuse(number, QStringLiteral("octet 26 (^Z) : le compilateur cesse de lire le fichier à cet endroit"));
}

// Whether a line starts a declaration "cle : …" or "_NAME : …".
bool startsTypedDeclaration(const QByteArray &line)
{
    const QByteArray text = line.trimmed();
    // ASCII only, as Pascal identifiers are, whatever the locale.
    const auto isWordByte = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    qsizetype end = 0;
    if (text.startsWith('_'))
        end = std::find_if_not(text.cbegin() + 1, text.cend(), isWordByte) - text.cbegin();
    else if (text.left(3).compare("cle", Qt::CaseInsensitive) == 0)
        end = 3;
    if (end == 0 || (end == 1 && text.startsWith('_')))
        return false;
    return text.mid(end).trimmed().startsWith(':');
}

// Whether the code of a line ends a declaration.
bool endsDeclaration(const QByteArray &code)
{
    return code.trimmed().endsWith(';');
}

struct LineParser
{
    ParsedListing listing;
    bool sawConst = false;
    bool sawKey = false;
    // The entries by name in small letters, and the constants of long names
    // by the characters of their names that a compiler reads: lookups stay
    // constant however long the listing.
    NameIndex entryIndex;
    QHash<QString, QString> significantNames;

    // The statements of a listing, each parsed with the line it starts on:
    // a line each, but a declaration "name : …" that does not end on its
    // first line goes on to the line that ends with ";", as the byte arrays
    // this tool writes do.
    void parseAll(const QByteArray &bytes)
    {
        QByteArray pending;
        int pendingLine = 0;
        int number = 0;
        forEachLine(bytes, [&](QByteArrayView view) {
            const QByteArray line = view.toByteArray();
            refuseEndOfFileMark(view, ++number);
            if (pendingLine > 0) {
                const QByteArray code = codeOf(line, number);
                pending += ' ' + code;
                if (endsDeclaration(code)) {
                    parse(pending, pendingLine);
                    pendingLine = 0;
                }
            } else if (!startsTypedDeclaration(line)) {
                parse(line, number);
            } else if (const QByteArray code = codeOf(line, number); endsDeclaration(code)) {
                parse(line, number);
            } else {
                pending = code;
                pendingLine = number;
            }
        });
        if (pendingLine > 0)
            parse(pending, pendingLine);
    }

    void parse(const QByteArray &raw, int line)
    {
        static const QRegularExpression commentLine(QStringLiteral("^//\\s*([A-Za-z_]\\w*)\\s*=\\s*'(.*)'$"));

        // Latin-1 keeps each byte as one character, so offsets are byte offsets.
        const QString text = QString::fromLatin1(raw.trimmed());
        if (text.startsWith(QLatin1String("//"))) {
            if (const auto match = commentLine.match(text); match.hasMatch() && sawConst)
                return setComment(match.captured(1), match.captured(2).toLatin1(), line);
            return;
        }
        const QByteArray bytes = codeOf(raw, line).trimmed();
        if (bytes.isEmpty())
            return;
        const QString code = QString::fromLatin1(bytes);
        if (!sawConst) {
            if (code.compare(QLatin1String("CONST"), Qt::CaseInsensitive) != 0)
                refuse(line, QStringLiteral("« CONST » attendu"));
            sawConst = true;
            return;
        }
        if (countOutsideQuotes(bytes, ';') > 1)
            refuse(line, QStringLiteral("plusieurs déclarations sur une même ligne : une seule est lue par ligne"));
        parseDeclaration(code, line);
    }

    void parseDeclaration(const QString &code, int line)
    {
        static const QRegularExpression stringConstant(QStringLiteral("^(cle|_([A-Za-z_]\\w*))\\s*=\\s*(.*);$"),
                                                       QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression byteArray(
            QStringLiteral("^(cle|_([A-Za-z_]\\w*))\\s*:\\s*array\\s*\\[\\s*(\\d+)\\s*\\.\\.\\s*(\\d+)\\s*\\]\\s*of\\s+byte"
                           "\\s*=\\s*\\((.*)\\)\\s*;$"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression anyDeclaration(QStringLiteral("^(cle|_[A-Za-z_]\\w*)\\s*[=:]"),
                                                       QRegularExpression::CaseInsensitiveOption);

        if (const auto match = stringConstant.match(code); match.hasMatch()) {
            const bool isKey = match.captured(2).isEmpty();
            const QString name = isKey ? QStringLiteral("la clé") : QStringLiteral("la constante ") + match.captured(1);
            const QByteArray literal = match.captured(3).toLatin1();
            const std::optional<QByteArray> value = constantValue(literal, name, line);
            if (!value || (!isKey && value->isEmpty()))
                refuse(line, QStringLiteral("%1 n'est pas une chaîne lisible").arg(name));
            const bool beyondAscii = std::any_of(literal.cbegin(), literal.cend(), [](char c) { return quint8(c) > 127; });
            if (isKey) {
                listing.keyRawBeyondAscii = beyondAscii;
                return setKey(*value, ConstantForm::Strings, line);
            }
            return setConstant(match.captured(2), *value, ConstantForm::Strings, line, beyondAscii);
        }
        if (const auto match = byteArray.match(code); match.hasMatch()) {
            const bool isKey = match.captured(2).isEmpty();
            const QString name = isKey ? QStringLiteral("la clé") : match.captured(1);
            const QByteArray bytes = byteArrayValues(name, match.captured(3), match.captured(4), match.captured(5), line);
            if (isKey)
                return setKey(bytes, ConstantForm::ByteArrays, line);
            return setConstant(match.captured(2), bytes, ConstantForm::ByteArrays, line, false);
        }
        if (const auto match = anyDeclaration.match(code); match.hasMatch())
            refuse(line, QStringLiteral("la déclaration de %1 n'est pas lue : %2").arg(match.captured(1), DeclarationsRead));
        refuse(line, QStringLiteral("ligne inattendue dans une liste de codes"));
    }

    void setKey(const QByteArray &value, ConstantForm form, int line)
    {
        if (sawKey)
            refuse(line, QStringLiteral("la clé est déclarée deux fois"));
        listing.cle = value;
        listing.form = form;
        sawKey = true;
    }

    void setComment(const QString &name, const QByteArray &plain, int line)
    {
        entryFor(name, line, QStringLiteral("commentaire"), &ParsedEntry::comment).comment = plain;
    }

    // decode() takes the key and the constants in one form.
    void setConstant(const QString &name, const QByteArray &value, ConstantForm form, int line, bool rawBeyondAscii)
    {
        if (name.size() + 1 > MaxIdentifierCharacters)
            refuse(line, QStringLiteral("le nom _%1 a %2 caractères : le compilateur n'en prend pas plus de %3")
                             .arg(name)
                             .arg(name.size() + 1)
                             .arg(MaxIdentifierCharacters));
        ParsedEntry &entry = entryFor(name, line, QStringLiteral("constante"), &ParsedEntry::constant);
        if (form != listing.form) {
            refuse(line, form == ConstantForm::ByteArrays
                             ? QStringLiteral("la constante _%1 est un tableau d'octets, la clé une chaîne").arg(name)
                             : QStringLiteral("la constante _%1 est une chaîne, la clé un tableau d'octets").arg(name));
        }
        refuseConfusedName(name, line);
        entry.constant = value;
        entry.rawBeyondAscii = rawBeyondAscii;
    }

    // Two names that differ only past their first 127 characters are one
    // identifier to the compiler.
    void refuseConfusedName(const QString &name, int line)
    {
        // Names alike in their first 127 characters are both that long at
        // least (the underscore counted): shorter ones are told apart whole.
        if (name.size() + 1 < SignificantCharacters)
            return;
        const QString significant = name.left(SignificantCharacters - 1).toLower();
        const auto other = significantNames.constFind(significant);
        if (other != significantNames.cend()) {
            refuse(line, QStringLiteral("_%1 et _%2 sont un même nom pour le compilateur, qui n'en lit que les %3 "
                                        "premiers caractères")
                             .arg(*other, name)
                             .arg(SignificantCharacters));
        }
        significantNames.insert(significant, name);
    }

    // The entry of that name, made on its first line; refuses a second
    // comment or a second constant for one name, and any before the key.
    ParsedEntry &entryFor(const QString &name, int line, const QString &what,
                          std::optional<QByteArray> ParsedEntry::*part)
    {
        if (!sawKey)
            refuse(line, QStringLiteral("%1 de %2 avant la clé").arg(what, name));
        const QByteArray key = name.toLatin1();
        // Pascal does not tell capitals from small letters in names.
        const auto known = entryIndex.find(key, [&](qsizetype index) {
            return listing.entries[index].name.compare(key, Qt::CaseInsensitive) == 0;
        });
        if (known) {
            ParsedEntry &entry = listing.entries[*known];
            if (entry.*part)
                refuse(line, QStringLiteral("%1 de %2 en double").arg(what, name));
            return entry;
        }
        entryIndex.insert(key, listing.entries.size());
        listing.entries.append({key, std::nullopt, std::nullopt});
        return listing.entries.last();
    }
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
    LineParser parser;
    parser.listing.byteOrderMark = startsWithByteOrderMark(bytes);
    parser.listing.readsAsUtf8 = likelyEncoding(bytes) == TextEncoding::Utf8;
    parser.parseAll(withoutByteOrderMark(bytes));
    if (!parser.sawConst)
        throw Failure(Failure::Kind::NotAListing, QStringLiteral("le fichier ne contient aucune liste de codes"));
    if (!parser.sawKey)
        throw Failure(Failure::Kind::NotAListing, QStringLiteral("la clé « cle » n'est pas déclarée"));
    return parser.listing;
}

} // namespace ombrelis
