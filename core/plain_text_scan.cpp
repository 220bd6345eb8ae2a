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

using Status = PlainTextFinding::Status;

struct Pattern
{
    qsizetype finding;
    QString form;
    Status found; // what an occurrence says of the finding
};

// How much an occurrence tells: the whole text, then the text without its
// blanks, then the text of a comment that says another than its constant.
int weight(Status status)
{
    switch (status) {
    case Status::Found: return 3;
    case Status::FoundWithoutBlanks: return 2;
    case Status::FoundCommentText: return 1;
    case Status::Absent:
    case Status::TooShort: break;
    }
    return 0;
}

void addForms(QList<QByteArray> &patterns, QList<Pattern> &owners, const Pattern &owner, const QByteArray &text,
              const QList<TextEncoding> &readings)
{
    for (const SearchForm &form : searchForms(text, readings)) {
        patterns << form.bytes;
        owners.append({owner.finding, form.form, owner.found});
    }
}

// Adds the forms of a text to search to patterns, and those of the text
// without the blanks at its ends when they are long enough to prove
// anything.
void addPatterns(QList<QByteArray> &patterns, QList<Pattern> &owners, qsizetype finding, const QByteArray &text,
                 const QList<TextEncoding> &readings)
{
    addForms(patterns, owners, {finding, {}, Status::Found}, text, readings);
    for (const TextEncoding encoding : readings) {
        const QByteArray trimmed = withoutBlanks(text, encoding);
        if (trimmed.size() != text.size() && trimmed.size() >= MinSearchedBytes)
            addForms(patterns, owners, {finding, {}, Status::FoundWithoutBlanks}, trimmed, {encoding});
    }
}

// Whether an occurrence of pattern owner at offset tells more than what
// the finding holds: a weightier one, or the earlier of two alike.
bool tellsMore(const PlainTextFinding &finding, const Pattern &owner, qint64 offset)
{
    if (offset < 0)
        return false;
    if (weight(owner.found) != weight(finding.status))
        return weight(owner.found) > weight(finding.status);
    return offset < finding.offset;
}

QString statusText(const PlainTextFinding &finding)
{
    switch (finding.status) {
    case Status::Absent:
        return QStringLiteral("absent");
    case Status::Found:
        return QStringLiteral("TROUVÉ en clair (%1) à l'octet %2").arg(finding.form).arg(finding.offset);
    case Status::FoundWithoutBlanks:
        return QStringLiteral("TROUVÉ en clair sans ses blancs de début ou de fin (%1) à l'octet %2")
            .arg(finding.form)
            .arg(finding.offset);
    case Status::FoundCommentText:
        return QStringLiteral("le texte de son commentaire est TROUVÉ en clair (%1) à l'octet %2")
            .arg(finding.form)
            .arg(finding.offset);
    case Status::TooShort:
        break;
    }
    return QStringLiteral("trop court pour être cherché (moins de %1 octets)").arg(MinSearchedBytes);
}

bool isFound(const PlainTextFinding &finding)
{
    return weight(finding.status) > 0;
}

bool isTooShort(const PlainTextFinding &finding)
{
    return finding.status == Status::TooShort;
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
        // A program of 8-bit strings on a Western system holds it so,
        // whatever form the listing has.
        if (const std::optional<QByteArray> western = windows1252Bytes(text))
            addForm(forms, QStringLiteral("Windows-1252"), *western);
    }
    return forms;
}

// A search that misses a pattern reads to the end: one that ended before
// the file's size (a file cut meanwhile, a file system whose reads stop
// short) would call absent what it never saw.
QList<qint64> firstOffsets(QIODevice &device, const QList<QByteArray> &patterns)
{
    const qint64 size = device.isSequential() ? -1 : device.size();
    const QList<qint64> offsets = makePatternSearch(patterns)->firstOffsets(device);
    if (offsets.contains(-1) && device.pos() < size) {
        throw Failure(Failure::Kind::InputOutput,
                      QStringLiteral("elle s'est arrêtée à l'octet %1 d'un fichier de %2 octets")
                          .arg(device.pos())
                          .arg(size));
    }
    return offsets;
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
        PlainTextFinding finding{entry.name, Status::Absent, {}, -1,
                                 entry.constant && entry.comment && *entry.comment != text, !entry.constant};
        if (text.size() < MinSearchedBytes)
            finding.status = Status::TooShort;
        else
            addPatterns(patterns, owners, findings.size(), text, readings);
        // What a stale comment says may have been in the program before.
        if (finding.commentDiffers && entry.comment->size() >= MinSearchedBytes)
            addForms(patterns, owners, {findings.size(), {}, Status::FoundCommentText}, *entry.comment, readings);
        findings << finding;
    }
    const QList<qint64> offsets = firstOffsets(program, patterns);
    for (qsizetype i = 0; i < offsets.size(); ++i) {
        PlainTextFinding &finding = findings[owners[i].finding];
        if (!tellsMore(finding, owners[i], offsets[i]))
            continue;
        finding.status = owners[i].found;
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
            lines << head + QStringLiteral("son commentaire ne dit pas le texte de sa constante ; celui de la "
                                           "constante, déchiffrée, est cherché, et celui du commentaire aussi");
        }
        if (finding.noConstant)
            lines << head + QStringLiteral("sans constante ; c'est le texte de son commentaire qui est cherché");
        lines << head + statusText(finding);
    }
    const auto found = std::count_if(findings.cbegin(), findings.cend(), isFound);
    QString summary = found == 0 ? QStringLiteral("Aucun message en clair dans %1").arg(programName)
                                 : QStringLiteral("%1 message(s) en clair sur %2 dans %3")
                                       .arg(found)
                                       .arg(findings.size())
                                       .arg(programName);
    // An all-clear must not hide what was not searched.
    if (const auto tooShort = std::count_if(findings.cbegin(), findings.cend(), isTooShort); tooShort > 0)
        summary += QStringLiteral(" (%1 trop court(s) pour être cherché(s))").arg(tooShort);
    return lines << summary + u'.';
}

bool anyFound(const QList<PlainTextFinding> &findings)
{
    return std::any_of(findings.cbegin(), findings.cend(), isFound);
}

} // namespace ombrelis
