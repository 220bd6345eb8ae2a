#include "core/plain_text_scan.h"

#include "core/cipher.h"
#include "core/pattern_search.h"
#include "files/failure.h"

#include <QIODevice>
#include <QStringEncoder>

#include <algorithm>

namespace ombrelis {

namespace {

QString encodingName(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
}

void addForm(QList<SearchForm> &forms, const QString &form, const QByteArray &bytes)
{
    const bool known = std::any_of(forms.cbegin(), forms.cend(), [&](const SearchForm &f) { return f.bytes == bytes; });
    if (!known)
        forms.append({form, bytes});
}

// The bytes of a text without the blanks at either end, in the encoding it
// was read in: every blank of Windows-1252 is one byte.
QByteArray withoutBlanks(const QByteArray &bytes, TextEncoding encoding)
{
    const QString text = decodeText(bytes, encoding);
    if (encoding == TextEncoding::Utf8)
        return text.trimmed().toUtf8();
    const auto first = std::find_if_not(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
    const auto last = std::find_if_not(text.crbegin(), text.crend(), [](QChar c) { return c.isSpace(); });
    if (first == text.cend())
        return {};
    return bytes.sliced(first - text.cbegin(), text.crend() - last - (first - text.cbegin()));
}

// The text an entry puts in the program: its constant deciphered, else
// what its comment says.
QByteArray entryText(const ParsedEntry &entry, const QByteArray &cle)
{
    return entry.constant ? decode(cle, *entry.constant) : *entry.comment;
}

struct Pattern
{
    qsizetype finding;
    QString form;
    bool withoutBlanks;
};

// Adds the forms of a text to search to patterns; nothing for a text too
// short to prove anything.
void addPatterns(QList<QByteArray> &patterns, QList<Pattern> &owners, qsizetype finding, const QByteArray &text,
                 const QList<TextEncoding> &readings)
{
    for (const SearchForm &form : searchForms(text, readings)) {
        patterns << form.bytes;
        owners.append({finding, form.form, false});
    }
    for (const TextEncoding encoding : readings) {
        const QByteArray trimmed = withoutBlanks(text, encoding);
        if (trimmed.size() == text.size() || trimmed.size() < MinSearchedBytes)
            continue;
        for (const SearchForm &form : searchForms(trimmed, {encoding})) {
            patterns << form.bytes;
            owners.append({finding, form.form, true});
        }
    }
}

// Whether an occurrence of pattern owner at offset tells more than what
// the finding holds: the whole text before one without its blanks, and
// the earlier of two alike.
bool tellsMore(const PlainTextFinding &finding, const Pattern &owner, qint64 offset)
{
    using Status = PlainTextFinding::Status;
    if (offset < 0)
        return false;
    if (finding.status == Status::Absent)
        return true;
    const bool ownerWhole = !owner.withoutBlanks;
    if (ownerWhole != (finding.status == Status::Found))
        return ownerWhole;
    return offset < finding.offset;
}

QString statusText(const PlainTextFinding &finding)
{
    switch (finding.status) {
    case PlainTextFinding::Status::Absent:
        return QStringLiteral("absent");
    case PlainTextFinding::Status::Found:
        return QStringLiteral("TROUVÉ en clair (%1) à l'octet %2").arg(finding.form).arg(finding.offset);
    case PlainTextFinding::Status::FoundWithoutBlanks:
        return QStringLiteral("TROUVÉ en clair sans ses blancs de début ou de fin (%1) à l'octet %2")
            .arg(finding.form)
            .arg(finding.offset);
    case PlainTextFinding::Status::TooShort:
        break;
    }
    return QStringLiteral("trop court pour être cherché (moins de %1 octets)").arg(MinSearchedBytes);
}

bool isFound(const PlainTextFinding &finding)
{
    return finding.status == PlainTextFinding::Status::Found
        || finding.status == PlainTextFinding::Status::FoundWithoutBlanks;
}

} // namespace

QList<SearchForm> searchForms(const QByteArray &bytes, const QList<TextEncoding> &readings)
{
    QList<SearchForm> forms;
    for (const TextEncoding encoding : readings) {
        if (encoding == TextEncoding::Utf8 && !isValidUtf8(bytes))
            continue;
        const QString text = decodeText(bytes, encoding);
        addForm(forms, encodingName(encoding), bytes);
        addForm(forms, QStringLiteral("UTF-8"), text.toUtf8());
        addForm(forms, QStringLiteral("UTF-16LE"), QStringEncoder(QStringEncoder::Utf16LE).encode(text));
    }
    return forms;
}

QList<qint64> firstOffsets(QIODevice &device, const QList<QByteArray> &patterns)
{
    return makePatternSearch(patterns)->firstOffsets(device);
}

QList<PlainTextFinding> findPlainMessages(QIODevice &program, const ParsedListing &listing,
                                         const QList<TextEncoding> &readings)
{
    if (listing.cle.isEmpty()) {
        throw Failure(Failure::Kind::NotAListing,
                      QStringLiteral("la clé de la liste est vide : ses constantes ne se déchiffrent pas"));
    }
    QList<PlainTextFinding> findings;
    QList<QByteArray> patterns;
    QList<Pattern> owners;
    for (const ParsedEntry &entry : listing.entries) {
        const QByteArray text = entryText(entry, listing.cle);
        PlainTextFinding finding{entry.name, PlainTextFinding::Status::Absent, {}, -1,
                                 entry.constant && entry.comment && *entry.comment != text, !entry.constant};
        if (text.size() < MinSearchedBytes)
            finding.status = PlainTextFinding::Status::TooShort;
        else
            addPatterns(patterns, owners, findings.size(), text, readings);
        findings << finding;
    }
    const QList<qint64> offsets = firstOffsets(program, patterns);
    for (qsizetype i = 0; i < offsets.size(); ++i) {
        PlainTextFinding &finding = findings[owners[i].finding];
        if (!tellsMore(finding, owners[i], offsets[i]))
            continue;
        finding.status = owners[i].withoutBlanks ? PlainTextFinding::Status::FoundWithoutBlanks
                                                 : PlainTextFinding::Status::Found;
        finding.form = owners[i].form;
        finding.offset = offsets[i];
    }
    return findings;
}

QStringList plainTextReport(const QList<PlainTextFinding> &findings, const QString &programName)
{
    QStringList lines;
    for (const PlainTextFinding &finding : findings) {
        const QString head = messageLabel(finding.name) + QStringLiteral(" : ");
        if (finding.commentDiffers) {
            lines << head + QStringLiteral("son commentaire ne dit pas le texte de sa constante ; c'est celui de la "
                                           "constante, déchiffrée, qui est cherché");
        }
        if (finding.noConstant)
            lines << head + QStringLiteral("sans constante ; c'est le texte de son commentaire qui est cherché");
        lines << head + statusText(finding);
    }
    const auto found = std::count_if(findings.cbegin(), findings.cend(), isFound);
    if (found == 0)
        lines << QStringLiteral("Aucun message en clair dans %1.").arg(programName);
    else
        lines << QStringLiteral("%1 message(s) en clair sur %2 dans %3.").arg(found).arg(findings.size()).arg(programName);
    return lines;
}

bool anyFound(const QList<PlainTextFinding> &findings)
{
    return std::any_of(findings.cbegin(), findings.cend(), isFound);
}

} // namespace ombrelis
