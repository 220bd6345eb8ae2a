#include "core/listing_parser.h"

#include "core/failure.h"
#include "core/line_split.h"
#include "core/pascal_literal.h"
#include "core/text_encoding.h"

#include <QRegularExpression>

#include <algorithm>

namespace ombrelis {

namespace {

// The constant's value: this tool's escaped form first, else the raw bytes
// between the first apostrophe and the last, as older listings wrote them.
std::optional<QByteArray> constantValue(const QByteArray &literal)
{
    if (auto parsed = parsePascalString(literal))
        return parsed;
    if (literal.size() >= 2 && literal.startsWith('\'') && literal.endsWith('\''))
        return literal.mid(1, literal.size() - 2);
    return std::nullopt;
}

[[noreturn]] void refuse(int line, const QString &reason)
{
    throw Failure(Failure::Kind::NotAListing, reason, line);
}

// A byte array's values, "162, 163" or "$A2, $A3", checked against the
// bounds it declares.
QByteArray byteArrayValues(const QString &name, const QString &low, const QString &high, const QString &values,
                           int line)
{
    QByteArray bytes;
    for (const QString &word : values.split(u',')) {
        const QString value = word.trimmed();
        bool ok = false;
        const uint number = value.startsWith(u'$') ? value.mid(1).toUInt(&ok, 16) : value.toUInt(&ok, 10);
        if (!ok || value.startsWith(u'+'))
            refuse(line, QStringLiteral("la valeur « %1 » de %2 n'est pas un nombre").arg(value, name));
        if (number > 255)
            refuse(line, QStringLiteral("la valeur %1 de %2 n'est pas un octet (0 à 255)").arg(value, name));
        bytes += char(number);
    }
    bool lowOk = false;
    bool highOk = false;
    const qint64 declared = high.toLongLong(&highOk) - low.toLongLong(&lowOk) + 1;
    if (!lowOk || !highOk || declared != bytes.size()) {
        refuse(line, QStringLiteral("%1 déclare %2 valeur(s) (array[%3..%4]) et en donne %5")
                         .arg(name)
                         .arg(lowOk && highOk ? std::max<qint64>(declared, 0) : 0)
                         .arg(low, high)
                         .arg(bytes.size()));
    }
    return bytes;
}

struct LineParser
{
    ParsedListing listing;
    bool sawConst = false;
    bool sawKey = false;

    void parse(const QByteArray &raw, int line)
    {
        static const QRegularExpression keyLine(QStringLiteral("^cle\\s*=\\s*(.*);$"),
                                                QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression commentLine(QStringLiteral("^//\\s*([A-Za-z_]\\w*)\\s*=\\s*'(.*)'$"));
        static const QRegularExpression constantLine(QStringLiteral("^_([A-Za-z_]\\w*)\\s*=\\s*(.*);$"));
        static const QRegularExpression byteArray(
            QStringLiteral("^(cle|_([A-Za-z_]\\w*))\\s*:\\s*array\\s*\\[\\s*(\\d+)\\s*\\.\\.\\s*(\\d+)\\s*\\]\\s*of\\s+byte\\s*="
                           "\\s*\\((.*)\\)\\s*;$"),
            QRegularExpression::CaseInsensitiveOption);

        // Latin-1 keeps each byte as one character, so offsets are byte offsets.
        const QString text = QString::fromLatin1(raw.trimmed());
        if (text.isEmpty())
            return;
        if (!sawConst) {
            if (text.compare(QLatin1String("CONST"), Qt::CaseInsensitive) != 0)
                refuse(line, QStringLiteral("« CONST » attendu"));
            sawConst = true;
            return;
        }
        if (const auto match = keyLine.match(text); match.hasMatch()) {
            const std::optional<QByteArray> value = constantValue(match.captured(1).toLatin1());
            if (!value)
                refuse(line, QStringLiteral("la clé n'est pas une chaîne lisible"));
            return setKey(*value, ConstantForm::Strings, line);
        }
        if (const auto match = byteArray.match(text); match.hasMatch()) {
            const bool isKey = match.captured(2).isEmpty();
            const QString name = isKey ? QStringLiteral("la clé") : match.captured(1);
            const QByteArray bytes = byteArrayValues(name, match.captured(3), match.captured(4), match.captured(5), line);
            if (isKey)
                return setKey(bytes, ConstantForm::ByteArrays, line);
            return setConstant(match.captured(2), bytes, ConstantForm::ByteArrays, line);
        }
        if (const auto match = commentLine.match(text); match.hasMatch()) {
            ParsedEntry &entry = entryFor(match.captured(1), line, QStringLiteral("commentaire"), &ParsedEntry::comment);
            entry.comment = match.captured(2).toLatin1();
            return;
        }
        if (const auto match = constantLine.match(text); match.hasMatch()) {
            const std::optional<QByteArray> value = constantValue(match.captured(2).toLatin1());
            if (!value || value->isEmpty())
                refuse(line, QStringLiteral("la constante _%1 n'est pas une chaîne lisible").arg(match.captured(1)));
            return setConstant(match.captured(1), *value, ConstantForm::Strings, line);
        }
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

    // decode() takes the key and the constants in one form.
    void setConstant(const QString &name, const QByteArray &value, ConstantForm form, int line)
    {
        ParsedEntry &entry = entryFor(name, line, QStringLiteral("constante"), &ParsedEntry::constant);
        if (form != listing.form) {
            refuse(line, form == ConstantForm::ByteArrays
                             ? QStringLiteral("la constante _%1 est un tableau d'octets, la clé une chaîne").arg(name)
                             : QStringLiteral("la constante _%1 est une chaîne, la clé un tableau d'octets").arg(name));
        }
        entry.constant = value;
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
        for (ParsedEntry &entry : listing.entries) {
            if (entry.name.compare(key, Qt::CaseInsensitive) != 0)
                continue;
            if (entry.*part)
                refuse(line, QStringLiteral("%1 de %2 en double").arg(what, name));
            return entry;
        }
        listing.entries.append({key, std::nullopt, std::nullopt});
        return listing.entries.last();
    }
};

// The statements of a listing with the line each starts on: a line each,
// but a declaration "name : …" that does not end on its first line goes on
// to the line that ends with ";", as the byte arrays this tool writes do.
QList<std::pair<QByteArray, int>> statements(const QList<QByteArray> &lines)
{
    static const QRegularExpression typedDeclaration(QStringLiteral("^\\s*(cle|_[A-Za-z_]\\w*)\\s*:"),
                                                     QRegularExpression::CaseInsensitiveOption);
    QList<std::pair<QByteArray, int>> joined;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray statement = lines[i];
        const int first = int(i + 1);
        if (typedDeclaration.match(QString::fromLatin1(statement)).hasMatch()) {
            while (!statement.trimmed().endsWith(';') && i + 1 < lines.size())
                statement += ' ' + lines[++i];
        }
        joined.append({statement, first});
    }
    return joined;
}

} // namespace

QString messageLabel(const QByteArray &name)
{
    static const QRegularExpression slot(QStringLiteral("^mess(\\d+)$"));
    const QString text = QString::fromLatin1(name);
    const QRegularExpressionMatch match = slot.match(text);
    return QStringLiteral("Message %1").arg(match.hasMatch() ? match.captured(1) : text);
}

ParsedListing parseListing(const QByteArray &bytes)
{
    LineParser parser;
    const QList<QByteArray> lines = splitLines(withoutByteOrderMark(bytes));
    for (const auto &[statement, line] : statements(lines))
        parser.parse(statement, line);
    if (!parser.sawConst)
        throw Failure(Failure::Kind::NotAListing, QStringLiteral("le fichier ne contient aucune liste de codes"));
    if (!parser.sawKey)
        throw Failure(Failure::Kind::NotAListing, QStringLiteral("la clé « cle » n'est pas déclarée"));
    return parser.listing;
}

} // namespace ombrelis
