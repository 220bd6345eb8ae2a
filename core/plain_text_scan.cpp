#include "core/plain_text_scan.h"

#include "core/pattern_search.h"

#include <QIODevice>

#include <algorithm>

namespace ombrelis {

namespace {

struct SearchForm
{
    QString form;
    QByteArray bytes;
};

// The forms of the message's bytes read in each of the encodings, each
// distinct one once (an ASCII text is the same bytes in every reading).
QList<SearchForm> searchForms(const QByteArray &plain, const QList<TextEncoding> &readings)
{
    QList<SearchForm> forms;
    const auto add = [&](const QString &form, const QByteArray &bytes) {
        const bool known = std::any_of(forms.cbegin(), forms.cend(), [&](const SearchForm &f) { return f.bytes == bytes; });
        if (!known)
            forms.append({form, bytes});
    };
    for (const TextEncoding encoding : readings) {
        const QString text = decodeText(plain, encoding);
        add(encoding == TextEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252"), plain);
        add(QStringLiteral("UTF-8"), text.toUtf8());
        QByteArray utf16le;
        for (const QChar c : text)
            utf16le.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
        add(QStringLiteral("UTF-16LE"), utf16le);
    }
    return forms;
}

} // namespace

QList<qint64> firstOffsets(QIODevice &device, const QList<QByteArray> &patterns)
{
    return makePatternSearch(patterns)->firstOffsets(device);
}

QList<PlainTextFinding> findPlainMessages(QIODevice &program, const ParsedListing &listing,
                                         const QList<TextEncoding> &readings)
{
    QList<PlainTextFinding> findings;
    QList<QByteArray> patterns;
    QList<std::pair<qsizetype, QString>> owners; // finding and form of each pattern
    for (const ParsedEntry &entry : listing.entries) {
        if (!entry.comment)
            continue;
        PlainTextFinding finding{entry.name, PlainTextFinding::Status::Absent, {}, -1};
        if (entry.comment->size() < MinSearchedBytes) {
            finding.status = PlainTextFinding::Status::TooShort;
        } else {
            for (const SearchForm &form : searchForms(*entry.comment, readings)) {
                patterns << form.bytes;
                owners.append({findings.size(), form.form});
            }
        }
        findings << finding;
    }
    const QList<qint64> offsets = firstOffsets(program, patterns);
    for (qsizetype i = 0; i < offsets.size(); ++i) {
        PlainTextFinding &finding = findings[owners[i].first];
        if (offsets[i] < 0 || (finding.status == PlainTextFinding::Status::Found && finding.offset <= offsets[i]))
            continue;
        finding = {finding.name, PlainTextFinding::Status::Found, owners[i].second, offsets[i]};
    }
    return findings;
}

QStringList plainTextReport(const QList<PlainTextFinding> &findings, const QString &programName)
{
    QStringList lines;
    for (const PlainTextFinding &finding : findings) {
        const QString head = messageLabel(finding.name) + QStringLiteral(" : ");
        switch (finding.status) {
        case PlainTextFinding::Status::Absent:
            lines << head + QStringLiteral("absent");
            break;
        case PlainTextFinding::Status::Found:
            lines << head + QStringLiteral("TROUVÉ en clair (%1) à l'octet %2").arg(finding.form).arg(finding.offset);
            break;
        case PlainTextFinding::Status::TooShort:
            lines << head + QStringLiteral("trop court pour être cherché (moins de %1 octets)").arg(MinSearchedBytes);
            break;
        }
    }
    const auto found = std::count_if(findings.cbegin(), findings.cend(), [](const PlainTextFinding &finding) {
        return finding.status == PlainTextFinding::Status::Found;
    });
    if (found == 0)
        lines << QStringLiteral("Aucun message en clair dans %1.").arg(programName);
    else
        lines << QStringLiteral("%1 message(s) en clair sur %2 dans %3.").arg(found).arg(findings.size()).arg(programName);
    return lines;
}

bool anyFound(const QList<PlainTextFinding> &findings)
{
    return std::any_of(findings.cbegin(), findings.cend(), [](const PlainTextFinding &finding) {
        return finding.status == PlainTextFinding::Status::Found;
    });
}

} // namespace ombrelis
