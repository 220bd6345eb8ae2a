/*
 * Builds the texts to look for, from a listing's entries or a file's lines, and searches a program
 * for each of them in several byte forms, then reports in French. findPlainTexts turns each
 * SearchedText into a PlainTextFinding. patternsOf flattens every form of every text into one
 * pattern list, with a parallel owner naming the finding, the form and the status an occurrence
 * would give. searchedToTheEnd takes each pattern's first offset in one skipping pass, then counts
 * every occurrence from the earliest of them. placeFinding then keeps, for each finding, only its
 * patterns of highest weight; plainTextReport and anyFault read the finished findings.
 */
#include "core/plain_text_scan.h"

#include "base/byte_order_mark.h"
#include "base/failure.h"
#include "base/line_split.h"
#include "core/cipher.h"
#include "core/device_bytes.h"
#include "files/io_error.h"
#include "search/occurrence_search.h"
#include "search/pattern_search.h"

#include <QIODevice>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace ombrelis {

namespace {

// Any encoding other than Utf8 is named Windows-1252, both in reports and as a form's name.
QString encodingName(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
}

// Keeps the first form with given bytes under its name, so plain ASCII, whose raw, UTF-8 and
// Windows-1252 bytes are equal, is searched once.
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
    // For UTF-8 the trimmed text is encoded again. Windows-1252 decodes one byte to one QChar, so
    // character indices are byte indices and the original bytes are sliced instead.
    const QString text = decodeText(bytes, encoding);
    if (encoding == TextEncoding::Utf8)
        return text.trimmed().toUtf8();
    const auto first = std::find_if_not(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
    const auto last = std::find_if_not(text.crbegin(), text.crend(), [](QChar c) { return c.isSpace(); });
    // A text of blanks only gives no bytes.
    if (first == text.cend())
        return {};
    // Example: "  ab " has first at index 2, and last on 'b', so crend() - last is 4, one past
    // that 'b'; the slice starts at 2 and is 4 - 2 = 2 bytes long, "ab".
    return bytes.sliced(first - text.cbegin(), text.crend() - last - (first - text.cbegin()));
}

// The text an entry puts in the program: its constant deciphered, else
// what its comment says.
QByteArray entryText(const ParsedEntry &entry, const QByteArray &cle)
{
    // Dereferences the comment of an entry without a constant, so such an entry needs a comment.
    return entry.constant ? decode(cle, *entry.constant) : *entry.comment;
}

// Used for a comment's text, whose encoding the listing does not state.
const QList<TextEncoding> EveryReading{TextEncoding::Utf8, TextEncoding::Windows1252};

// Keeps, in the given order, the readings where notTextReason finds nothing; an empty result
// leaves the text unsearched.
QList<TextEncoding> textReadings(const QByteArray &bytes, const QList<TextEncoding> &readings)
{
    QList<TextEncoding> texts;
    for (const TextEncoding encoding : readings) {
        if (notTextReason(bytes, encoding).isEmpty())
            texts << encoding;
    }
    return texts;
}

using Status = PlainTextFinding::Status;

// The owner of one searched byte string. finding indexes the findings list, and form is the name
// searchForms gave the bytes.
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
    // Absent and TooShort weigh 0, which isFound and placeFinding read as not found.
    switch (status) {
    case Status::Found: return 3;
    case Status::FoundWithoutBlanks: return 2;
    case Status::FoundCommentText: return 1;
    case Status::Absent:
    case Status::TooShort: break;
    }
    return 0;
}

// bytes[p] is searched and owners[p] says whose it is; the same index p picks its result out of
// the search's results.
struct Patterns
{
    QList<QByteArray> bytes;
    QList<Pattern> owners;

    // The same bytes in two readings: one place, not two.
    bool has(const Pattern &owner, const QByteArray &form) const
    {
        // A finding's patterns are added together, after those of the others.
        for (qsizetype p = bytes.size() - 1; p >= 0 && owners[p].finding == owner.finding; --p) {
            // Only the same bytes with the same finding and status are a duplicate. The walk stops
            // at the first pattern of another finding, so two findings with equal texts each keep
            // their own copy and each is counted.
            if (owners[p].found == owner.found && bytes[p] == form)
                return true;
        }
        return false;
    }

    // Appends each form of text not yet held for this owner; the form name comes from searchForms,
    // not from owner.
    void addForms(const Pattern &owner, const QByteArray &text, const QList<TextEncoding> &readings)
    {
        for (const SearchForm &form : searchForms(text, readings)) {
            if (!has(owner, form.bytes)) {
                bytes << form.bytes;
                owners.append({owner.finding, form.form, owner.found});
            }
        }
    }

    // The forms of a text, and those of the text without the blanks at its
    // ends when they are long enough to prove anything.
    void addText(qsizetype finding, const QByteArray &text, const QList<TextEncoding> &readings)
    {
        // The whole text goes first, with the highest weight.
        addForms({finding, {}, Status::Found}, text, readings);
        // Trimmed per reading, since which bytes are blanks depends on the encoding.
        for (const TextEncoding encoding : readings) {
            const QByteArray trimmed = withoutBlanks(text, encoding);
            // Example: " OK " trims to "OK", 2 bytes, under MinSearchedBytes 4, so only the whole
            // text is searched.
            if (trimmed.size() != text.size() && trimmed.size() >= MinSearchedBytes)
                addForms({finding, {}, Status::FoundWithoutBlanks}, trimmed, {encoding});
        }
    }
};

// The patterns of every text; a finding's status says which are too short.
Patterns patternsOf(QList<PlainTextFinding> &findings)
{
    Patterns patterns;
    // Also sets each too-short finding's status here. The comment's text is searched even when the
    // constant's text is too short, and in every reading where it is text.
    for (qsizetype i = 0; i < findings.size(); ++i) {
        const SearchedText &text = findings[i].searched;
        if (text.text.size() < MinSearchedBytes)
            findings[i].status = Status::TooShort;
        else
            patterns.addText(i, text.text, text.readings);
        // What a stale comment says may have been in the program before.
        if (text.commentText && text.commentText->size() >= MinSearchedBytes)
            patterns.addForms({i, {}, Status::FoundCommentText}, *text.commentText,
                              textReadings(*text.commentText, EveryReading));
    }
    return patterns;
}

// Compares the device's position with the size taken before the search. A sequential device's size
// of -1 is never above its position, so the check never fires for one.
void refuseShortRead(const QIODevice &program, qint64 size)
{
    if (program.pos() < size) {
        throw Failure(Failure::Kind::InputOutput,
                      QStringLiteral("elle s'est arrêtée à l'octet %1 d'un fichier de %2 octets")
                          .arg(program.pos())
                          .arg(size));
    }
}

// Counts every occurrence of the patterns whose first offset is known,
// reading from the first of them to the end.
std::vector<Occurrences> countedFromFirst(QIODevice &program, const std::vector<std::string> &patterns,
                                          const std::vector<std::int64_t> &first, const PlaceOf &placeOf)
{
    // Patterns never found keep default-constructed Occurrences.
    std::vector<Occurrences> every(patterns.size());
    std::vector<std::string> found;
    std::vector<std::size_t> foundIds;
    std::int64_t from = std::numeric_limits<std::int64_t>::max();
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        if (first[p] >= 0) {
            found.push_back(patterns[p]);
            foundIds.push_back(p);
            // Counting from the earliest first offset misses nothing: no found pattern occurs
            // before its first offset, and an unfound one occurs nowhere. Example: first {-1, 120,
            // 40} counts patterns 1 and 2 from byte 40.
            from = std::min(from, first[p]);
        }
    }
    if (found.empty())
        return every;
    // A seek that fails is reported as an EIO I/O error.
    if (!program.seek(from))
        throwIoError(EIO);
    DeviceBytes bytes(program);
    const std::vector<Occurrences> counted = OccurrenceSearch(found).every(
        bytes, ShownPlaces, [&](std::int64_t offset) { return placeOf(from + offset); });
    for (std::size_t i = 0; i < foundIds.size(); ++i) {
        Occurrences &occurrences = every[foundIds[i]];
        // counted[i] belongs to found[i], which is pattern foundIds[i] of the full list; with from
        // 40, a first offset of 80 becomes 120.
        occurrences = counted[i];
        for (std::int64_t &offset : occurrences.first)
            offset += from;
    }
    return every;
}

std::vector<std::string> searchedBytes(const QList<QByteArray> &patterns)
{
    std::vector<std::string> bytes;
    bytes.reserve(std::size_t(patterns.size()));
    for (const QByteArray &pattern : patterns)
        bytes.emplace_back(pattern.constData(), std::size_t(pattern.size()));
    return bytes;
}

// Every occurrence of the patterns. The search that skips most bytes finds
// where each first occurs, in one pass that stops once all are found; only
// the patterns found are then counted, so that a program without any is
// read once, at the skipping search's pace. A search that ends before the
// file's size (a file cut meanwhile, a file system whose reads stop short)
// would call absent what it never saw.
std::vector<Occurrences> searchedToTheEnd(QIODevice &program, const QList<QByteArray> &patterns,
                                          const PlaceOf &placeOf)
{
    // A sequential device's size is unknown, so -1 disables the short-read check.
    const qint64 size = program.isSequential() ? -1 : program.size();
    const std::vector<std::string> searched = searchedBytes(patterns);
    DeviceBytes bytes(program);
    const std::vector<std::int64_t> first = makePatternSearch(searched)->firstOffsets(bytes);
    // Only a search that missed a pattern reads to the end.
    if (std::ranges::find(first, -1) != first.cend())
        refuseShortRead(program, size);
    const std::vector<Occurrences> every = countedFromFirst(program, searched, first, placeOf);
    // Counting reads from the earliest first offset to the end, so its position is checked too.
    refuseShortRead(program, size);
    return every;
}

// Gives a finding the places of its weightiest patterns found: the whole
// text rather than the text without its blanks, which every occurrence of
// the whole text holds.
void placeFinding(PlainTextFinding &finding, const QList<qsizetype> &patterns, const Patterns &all,
                  const std::vector<Occurrences> &found, const ProgramLayout &layout)
{
    // best is the highest weight among patterns that occurred. Example: a text found whole in
    // UTF-16LE (3) and trimmed (2) counts only the whole-text patterns, whose occurrences already
    // hold the trimmed ones.
    int best = 0;
    for (const qsizetype p : patterns) {
        if (found[std::size_t(p)].count > 0)
            best = std::max(best, weight(all.owners[p].found));
    }
    if (best == 0)
        return;
    for (const qsizetype p : patterns) {
        const Occurrences &occurrences = found[std::size_t(p)];
        // Patterns of the best weight add up, whatever their form.
        if (occurrences.count == 0 || weight(all.owners[p].found) != best)
            continue;
        finding.status = all.owners[p].found;
        finding.count += occurrences.count;
        for (const std::int64_t offset : occurrences.first)
            finding.firstPlaces.append({offset, all.owners[p].form});
        for (const auto &[place, count] : occurrences.perPlace) {
            // A place without a name is left out of perPlace, yet its resource kind is still
            // taken.
            if (const std::string name = layout.placeName(place); !name.empty())
                finding.perPlace[QString::fromStdString(name)] += count;
            const std::optional<ResourceKind> resource = layout.resourceOf(place);
            if (resource && !finding.resources.contains(*resource))
                finding.resources << *resource;
        }
    }
    // Pairs sort by offset, then form; the ShownPlaces earliest are kept, and the first of them
    // gives offset and form. constFirst relies on a pattern with a count above zero having at
    // least one first offset.
    std::sort(finding.firstPlaces.begin(), finding.firstPlaces.end());
    finding.firstPlaces.resize(std::min(finding.firstPlaces.size(), ShownPlaces));
    finding.offset = finding.firstPlaces.constFirst().first;
    finding.form = finding.firstPlaces.constFirst().second;
    // Sorted so the resource advice comes in a fixed order.
    std::sort(finding.resources.begin(), finding.resources.end());
}

// Found in any form: whole, trimmed or comment text.
bool isFound(const PlainTextFinding &finding)
{
    return weight(finding.status) > 0;
}

bool isTooShort(const PlainTextFinding &finding)
{
    return finding.status == Status::TooShort;
}

// notText is set only by listingTexts, for a constant that deciphers to no text.
bool isNotText(const PlainTextFinding &finding)
{
    return !finding.searched.notText.isEmpty();
}

// Returns a template whose %1 takes the form and %2 the offset, both filled by statusText.
QString foundText(const PlainTextFinding &finding)
{
    switch (finding.status) {
    case Status::Found:
        return QStringLiteral("TROUVÉ en clair (%1) à l'octet %2");
    case Status::FoundWithoutBlanks:
        return QStringLiteral("TROUVÉ en clair sans ses blancs de début ou de fin (%1) à l'octet %2");
    case Status::FoundCommentText:
        return QStringLiteral("le texte de son commentaire est TROUVÉ en clair (%1) à l'octet %2");
    case Status::Absent:
    case Status::TooShort:
        break;
    }
    return {};
}

// "; 3 fois en tout : 2 fois dans .rodata (données), 1 fois dans
// fpc.resources (ressources, Version Info) ; aux octets 10 (UTF-8), …"
QString everyPlace(const PlainTextFinding &finding)
{
    // A single occurrence gets no detail here; statusText names its section itself.
    if (finding.count < 2)
        return {};
    QStringList places;
    for (auto place = finding.perPlace.cbegin(); place != finding.perPlace.cend(); ++place) {
        // A program of countless sections must not make a line without end.
        if (places.size() == ShownPlaces) {
            places << QStringLiteral("et dans %1 autre(s) section(s)").arg(finding.perPlace.size() - ShownPlaces);
            break;
        }
        places << QStringLiteral("%1 fois dans %2").arg(place.value()).arg(place.key());
    }
    QStringList offsets;
    for (const auto &[offset, form] : finding.firstPlaces)
        offsets << QStringLiteral("%1 (%2)").arg(offset).arg(form);
    QString text = QStringLiteral(" ; %1 fois en tout").arg(finding.count);
    if (!places.isEmpty())
        text += QStringLiteral(" : ") + places.join(QStringLiteral(", "));
    // Example: count 12 with 5 offsets shown reads "les 5 premiers aux octets …".
    const QString first = finding.count > offsets.size() ? QStringLiteral("les %1 premiers aux octets ").arg(offsets.size())
                                                         : QStringLiteral("aux octets ");
    return text + QStringLiteral(" ; ") + first + offsets.join(QStringLiteral(", "));
}

QString statusText(const PlainTextFinding &finding)
{
    if (isFound(finding)) {
        QString text = foundText(finding).arg(finding.form).arg(finding.offset);
        // The section is named only when the place has a name in perPlace.
        if (finding.count == 1 && !finding.perPlace.isEmpty())
            text += QStringLiteral(", dans ") + finding.perPlace.firstKey();
        return text + everyPlace(finding);
    }
    if (finding.status == Status::TooShort)
        return QStringLiteral("trop court pour être cherché (moins de %1 octets)").arg(MinSearchedBytes);
    // No reading means the bytes were text in no encoding, so they were never searched.
    return finding.searched.readings.isEmpty() ? QStringLiteral("non cherché") : QStringLiteral("absent");
}

// One line of advice for each resource kind the text lies in; Other gets the general advice.
QString resourceAdvice(ResourceKind kind)
{
    switch (kind) {
    case ResourceKind::VersionInfo:
        return QStringLiteral("les informations de version (Version Info) le gardent en clair dans les ressources : "
                              "laissez ce champ vide dans les options du projet et donnez le texte dans le code, "
                              "par son nom");
    case ResourceKind::Form:
        return QStringLiteral("une fiche le garde en clair dans les ressources : laissez la propriété vide dans le "
                              "concepteur de fiches et donnez-lui son texte dans le code (dans FormCreate, par "
                              "exemple), par son nom");
    case ResourceKind::Other:
        break;
    }
    return QStringLiteral("une ressource du programme le garde en clair : retirez-le de la ressource et donnez le "
                          "texte dans le code, par son nom");
}

QString summary(const QList<PlainTextFinding> &findings, const QString &programName)
{
    // Three wordings: texts found, none found while some constants decipher to no text, or a plain
    // all-clear.
    const auto found = std::count_if(findings.cbegin(), findings.cend(), isFound);
    const auto notText = std::count_if(findings.cbegin(), findings.cend(), isNotText);
    QString summary;
    if (found > 0) {
        summary = QStringLiteral("%1 message(s) en clair sur %2 dans %3").arg(found).arg(findings.size()).arg(programName);
    } else if (notText > 0) {
        summary = QStringLiteral("Pas de message trouvé en clair dans %1").arg(programName);
    } else {
        summary = QStringLiteral("Aucun message en clair dans %1").arg(programName);
    }
    // An all-clear must not hide what was not searched.
    if (notText > 0) {
        summary += QStringLiteral(", mais %1 constante(s) ne se déchiffre(nt) pas en un texte de sa forme : "
                                  "refaites la liste ou vérifiez-la avec --verify")
                       .arg(notText);
    }
    // Too-short texts are named in the summary but never make it a fault.
    if (const auto tooShort = std::count_if(findings.cbegin(), findings.cend(), isTooShort); tooShort > 0)
        summary += QStringLiteral(" (%1 trop court(s) pour être cherché(s))").arg(tooShort);
    return summary + u'.';
}

} // namespace

// Example: "Café" read as Windows-1252 gives its own 4 bytes, 5 in UTF-8, 8 in UTF-16LE; its
// Windows-1252 bytes equal the first form and are dropped.
QList<SearchForm> searchForms(const QByteArray &bytes, const QList<TextEncoding> &readings)
{
    QList<SearchForm> forms;
    for (const TextEncoding encoding : readings) {
        // Bytes that are not valid UTF-8 get no forms from a UTF-8 reading.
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

QString notTextReason(const QByteArray &bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8 && !isValidUtf8(bytes))
        return QStringLiteral("ce n'est pas de l'UTF-8 valide");
    const QList<uint> codePoints = decodeText(bytes, encoding).toUcs4();
    // A tab is allowed; any other character of category Other_Control, line breaks included, makes
    // the bytes no text, and the first one found is reported.
    const auto control = std::find_if(codePoints.cbegin(), codePoints.cend(), [](uint c) {
        return c != u'\t' && QChar::category(c) == QChar::Other_Control;
    });
    if (control == codePoints.cend())
        return {};
    // The bound check comes before the cast to quint8, so a larger code point is never truncated
    // into a byte.
    if (encoding == TextEncoding::Windows1252 && *control <= 0xFF && isUnassignedWindows1252Byte(quint8(*control)))
        return QStringLiteral("l'octet 0x%1 n'a pas de caractère en Windows-1252")
            .arg(QString::number(*control, 16).toUpper());
    return QStringLiteral("il contient un caractère de contrôle (%1) en %2")
        .arg(codePointName(*control), encodingName(encoding));
}

QList<SearchedText> listingTexts(const ParsedListing &listing, const QList<TextEncoding> &readings,
                                 std::optional<TextEncoding> declared, const QString &prefix)
{
    // An empty key is refused before any entry is read.
    if (listing.cle.isEmpty()) {
        throw Failure(Failure::Kind::NotAListing,
                      QStringLiteral("la clé de la liste est vide : ses constantes ne se déchiffrent pas"));
    }
    QList<SearchedText> texts;
    for (const ParsedEntry &entry : listing.entries) {
        SearchedText text;
        text.label = prefix + messageLabel(entry.name);
        text.text = entryText(entry, listing.cle);
        text.readings = textReadings(text.text, readings);
        text.noConstant = !entry.constant;
        // A comment is searched as well only when it differs from the deciphered constant.
        if (entry.constant && entry.comment && *entry.comment != text.text)
            text.commentText = *entry.comment;
        // With a declared encoding the constant is judged in it alone; without one, only a
        // constant no reading accepts is reported, judged by the first reading, which readings
        // must therefore hold. An entry without a constant gets no notText.
        if (entry.constant && declared)
            text.notText = notTextReason(text.text, *declared);
        else if (entry.constant && text.readings.isEmpty())
            text.notText = notTextReason(text.text, readings.constFirst());
        texts << text;
    }
    return texts;
}

QList<SearchedText> fileTexts(const QByteArray &bytes, const QString &fileName)
{
    QList<SearchedText> texts;
    int number = 0;
    // Blank lines still advance number, so labels give the file's own line numbers.
    forEachLine(withoutByteOrderMark(bytes), [&](QByteArrayView view) {
        const QByteArray line = view.toByteArray();
        ++number;
        if (line.trimmed().isEmpty())
            return;
        // The first line that is not UTF-8 text refuses the whole file.
        if (const QString reason = notTextReason(line, TextEncoding::Utf8); !reason.isEmpty()) {
            throw Failure(Failure::Kind::RefusedInput,
                          QStringLiteral("%1, ligne %2 : %3").arg(fileName).arg(number).arg(reason));
        }
        texts.append({QStringLiteral("Texte de la ligne %1 de %2").arg(number).arg(fileName), line,
                      {TextEncoding::Utf8}, std::nullopt, false, {}});
    });
    return texts;
}

QList<PlainTextFinding> findPlainTexts(QIODevice &program, const QList<SearchedText> &texts)
{
    QList<PlainTextFinding> findings;
    for (const SearchedText &text : texts) {
        PlainTextFinding finding;
        finding.searched = text;
        findings << finding;
    }
    const Patterns patterns = patternsOf(findings);
    // All texts too short or not text: the program is not read at all.
    if (patterns.bytes.isEmpty())
        return findings;
    const ProgramLayout layout = readProgramLayout(program);
    const std::vector<Occurrences> found
        = searchedToTheEnd(program, patterns.bytes, [&](std::int64_t offset) { return layout.placeAt(offset); });
    QList<QList<qsizetype>> byFinding(findings.size());
    // Groups pattern indices by the finding that owns them, for placeFinding.
    for (qsizetype p = 0; p < patterns.owners.size(); ++p)
        byFinding[patterns.owners[p].finding] << p;
    for (qsizetype i = 0; i < findings.size(); ++i)
        placeFinding(findings[i], byFinding[i], patterns, found, layout);
    return findings;
}

QStringList plainTextReport(const QList<PlainTextFinding> &findings, const QString &programName)
{
    QStringList lines;
    for (const PlainTextFinding &finding : findings) {
        // A finding's lines follow a fixed order: no text, stale comment, no constant, status,
        // then resource advice.
        const QString head = finding.searched.label + QStringLiteral(" : ");
        if (!finding.searched.notText.isEmpty()) {
            // When the form rests only on --encoding, that option is named as a possible cause.
            const QString cause = finding.searched.formAsked
                ? QStringLiteral("la clé de la liste a-t-elle changé, ou --encoding ne dit-il pas sa forme ?")
                : QStringLiteral("la clé de la liste a-t-elle changé ?");
            lines << head + QStringLiteral("sa constante ne se déchiffre pas en un texte de sa forme : %1 ; %2")
                                .arg(finding.searched.notText, cause);
        }
        if (finding.searched.commentText) {
            lines << head + QStringLiteral("son commentaire ne dit pas le texte de sa constante ; celui de la "
                                           "constante, déchiffrée, est cherché, et celui du commentaire aussi");
        }
        if (finding.searched.noConstant)
            lines << head + QStringLiteral("sans constante ; c'est le texte de son commentaire qui est cherché");
        lines << head + statusText(finding);
        for (const ResourceKind kind : finding.resources)
            lines << head + resourceAdvice(kind);
    }
    return lines << summary(findings, programName);
}

// A found text or a constant that deciphers to no text is a fault; an absent or too-short one is
// not.
bool anyFault(const QList<PlainTextFinding> &findings)
{
    return std::any_of(findings.cbegin(), findings.cend(), isFound)
        || std::any_of(findings.cbegin(), findings.cend(), isNotText);
}

} // namespace ombrelis
