#include "listing_parser.h"

#include "line_split.h"

#include <QList>
#include <QRegularExpression>

#include <cctype>

namespace ombrelis {

ListingParseError::ListingParseError(int line, const QString &reason)
    : std::runtime_error(reason.toStdString())
    , m_line(line)
{
}

QString ListingParseError::reason() const
{
    return QString::fromStdString(what());
}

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

    [[noreturn]] static void refuse(int line, const QString &reason) { throw ListingParseError(line, reason); }

    void parse(const QByteArray &raw, int line)
    {
        static const QRegularExpression keyLine(QStringLiteral("^cle\\s*=\\s*(.*);$"),
                                                QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression commentLine(QStringLiteral("^//\\s*mess(\\d)\\s*=\\s*'(.*)'$"));
        static const QRegularExpression constantLine(QStringLiteral("^_mess(\\d)\\s*=\\s*(.*);$"));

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
        if (const auto match = commentLine.match(text); match.hasMatch())
            return store(listing.comments, match.captured(1), match.captured(2).toLatin1(), line,
                         QStringLiteral("commentaire"));
        if (const auto match = constantLine.match(text); match.hasMatch()) {
            const std::optional<QByteArray> value = constantValue(match.captured(2).toLatin1());
            if (!value || value->isEmpty())
                refuse(line, QStringLiteral("la constante _mess%1 n'est pas une chaîne lisible").arg(match.captured(1)));
            return store(listing.constants, match.captured(1), *value, line, QStringLiteral("constante"));
        }
        refuse(line, QStringLiteral("ligne inattendue dans une liste de codes"));
    }

    void parseKey(const QByteArray &literal, int line)
    {
        if (sawKey)
            refuse(line, QStringLiteral("la clé est déclarée deux fois"));
        const std::optional<QByteArray> value = constantValue(literal);
        if (!value || value->isEmpty())
            refuse(line, QStringLiteral("la clé n'est pas une chaîne lisible"));
        listing.cle = *value;
        sawKey = true;
    }

    void store(std::array<std::optional<QByteArray>, MessageSlotCount> &entries, const QString &digit,
               const QByteArray &bytes, int line, const QString &what)
    {
        const int n = digit.toInt();
        if (n < 1 || n > MessageSlotCount)
            refuse(line, QStringLiteral("message %1 hors des numéros 1 à %2").arg(n).arg(MessageSlotCount));
        if (!sawKey)
            refuse(line, QStringLiteral("%1 du message %2 avant la clé").arg(what).arg(n));
        if (entries[n - 1])
            refuse(line, QStringLiteral("%1 du message %2 en double").arg(what).arg(n));
        entries[n - 1] = bytes;
    }
};

} // namespace

std::optional<QByteArray> parsePascalString(const QByteArray &literal)
{
    QByteArray bytes;
    qsizetype i = 0;
    if (literal.isEmpty())
        return std::nullopt;
    while (i < literal.size()) {
        if (literal[i] == '\'') {
            // A quoted run; '' inside stands for one apostrophe.
            for (++i;; ++i) {
                if (i >= literal.size())
                    return std::nullopt;
                if (literal[i] != '\'') {
                    bytes += literal[i];
                } else if (i + 1 < literal.size() && literal[i + 1] == '\'') {
                    bytes += '\'';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else if (literal[i] == '#') {
            qsizetype end = i + 1;
            while (end < literal.size() && std::isdigit(static_cast<unsigned char>(literal[end])) && end - i <= 3)
                ++end;
            bool ok = false;
            const int code = literal.mid(i + 1, end - i - 1).toInt(&ok);
            if (!ok || code > 255)
                return std::nullopt;
            bytes += char(code);
            i = end;
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

ParsedListing parseListing(const QByteArray &bytes)
{
    LineParser parser;
    const QList<QByteArray> lines = splitLines(bytes);
    for (qsizetype i = 0; i < lines.size(); ++i)
        parser.parse(lines[i], int(i + 1));
    if (!parser.sawConst)
        throw ListingParseError(0, QStringLiteral("le fichier ne contient aucune liste de codes"));
    if (!parser.sawKey)
        throw ListingParseError(0, QStringLiteral("la clé « cle » n'est pas déclarée"));
    return parser.listing;
}

} // namespace ombrelis
