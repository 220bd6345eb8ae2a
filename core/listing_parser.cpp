#include "core/listing_parser.h"

#include "core/failure.h"
#include "core/line_split.h"
#include "core/pascal_literal.h"

#include <QRegularExpression>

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

struct LineParser
{
    ParsedListing listing;
    bool sawConst = false;
    bool sawKey = false;

    [[noreturn]] static void refuse(int line, const QString &reason)
    {
        throw Failure(Failure::Kind::NotAListing, reason, line);
    }

    void parse(const QByteArray &raw, int line)
    {
        static const QRegularExpression keyLine(QStringLiteral("^cle\\s*=\\s*(.*);$"),
                                                QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression commentLine(QStringLiteral("^//\\s*([A-Za-z_]\\w*)\\s*=\\s*'(.*)'$"));
        static const QRegularExpression constantLine(QStringLiteral("^_([A-Za-z_]\\w*)\\s*=\\s*(.*);$"));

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
        if (const auto match = keyLine.match(text); match.hasMatch())
            return parseKey(match.captured(1).toLatin1(), line);
        if (const auto match = commentLine.match(text); match.hasMatch()) {
            ParsedEntry &entry = entryFor(match.captured(1), line, QStringLiteral("commentaire"), &ParsedEntry::comment);
            entry.comment = match.captured(2).toLatin1();
            return;
        }
        if (const auto match = constantLine.match(text); match.hasMatch()) {
            const std::optional<QByteArray> value = constantValue(match.captured(2).toLatin1());
            if (!value || value->isEmpty())
                refuse(line, QStringLiteral("la constante _%1 n'est pas une chaîne lisible").arg(match.captured(1)));
            ParsedEntry &entry = entryFor(match.captured(1), line, QStringLiteral("constante"), &ParsedEntry::constant);
            entry.constant = *value;
            return;
        }
        refuse(line, QStringLiteral("ligne inattendue dans une liste de codes"));
    }

    void parseKey(const QByteArray &literal, int line)
    {
        if (sawKey)
            refuse(line, QStringLiteral("la clé est déclarée deux fois"));
        const std::optional<QByteArray> value = constantValue(literal);
        if (!value)
            refuse(line, QStringLiteral("la clé n'est pas une chaîne lisible"));
        listing.cle = *value;
        sawKey = true;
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
    // An editor may have saved the listing with a byte order mark.
    const QByteArray bom("\xef\xbb\xbf");
    const QList<QByteArray> lines = splitLines(bytes.startsWith(bom) ? bytes.mid(bom.size()) : bytes);
    for (qsizetype i = 0; i < lines.size(); ++i)
        parser.parse(lines[i], int(i + 1));
    if (!parser.sawConst)
        throw Failure(Failure::Kind::NotAListing, QStringLiteral("le fichier ne contient aucune liste de codes"));
    if (!parser.sawKey)
        throw Failure(Failure::Kind::NotAListing, QStringLiteral("la clé « cle » n'est pas déclarée"));
    return parser.listing;
}

} // namespace ombrelis
