#include "search/program_sections.h"

#include "files/io_error.h"

#include <QIODevice>

#include <cerrno>

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <utility>

namespace ombrelis {

namespace {

// Far more than any real program declares; a header that says more is not
// believed.
constexpr quint64 MaxSections = 65536;
constexpr qint64 MaxNameTable = 16 * 1024 * 1024;
// Resources are searched for Version Info and forms up to this size; a
// larger section is still named, its resources left unclassed.
constexpr qint64 MaxResourceSection = 16 * 1024 * 1024;

// Reads whole ranges of a file, refusing any that does not lie within it.
class FileBytes
{
public:
    explicit FileBytes(QIODevice &device)
        : m_device(device)
        , m_size(device.size())
    {
    }

    qint64 size() const { return m_size; }

    bool holds(quint64 offset, quint64 length) const
    {
        return offset <= quint64(m_size) && length <= quint64(m_size) - offset;
    }

    // A read that fails is the system's error, as the search's are; one
    // that ends short (a file cut meanwhile) leaves the range unknown.
    std::optional<QByteArray> read(quint64 offset, quint64 length) const
    {
        if (!holds(offset, length) || !m_device.seek(qint64(offset)))
            return std::nullopt;
        QByteArray bytes(qsizetype(length), Qt::Uninitialized);
        errno = 0;
        const qint64 read = m_device.read(bytes.data(), qint64(length));
        if (read < 0) {
            const int error = lastSystemError();
            throwIoError(error != 0 ? error : EIO);
        }
        if (read != qint64(length))
            return std::nullopt;
        return bytes;
    }

private:
    QIODevice &m_device;
    qint64 m_size;
};

// Integers of a header in its byte order, read only where the bytes are.
class Fields
{
public:
    Fields(const QByteArray &bytes, bool bigEndian)
        : m_bytes(bytes)
        , m_bigEndian(bigEndian)
    {
    }

    quint64 at(qsizetype offset, int width) const
    {
        if (offset < 0 || offset + width > m_bytes.size())
            return 0;
        quint64 value = 0;
        for (int i = 0; i < width; ++i) {
            const int index = m_bigEndian ? i : width - 1 - i;
            value = (value << 8) | quint8(m_bytes[offset + index]);
        }
        return value;
    }

private:
    const QByteArray &m_bytes;
    bool m_bigEndian;
};

constexpr qsizetype MaxNameLength = 64;

// A name as a report line may show it: a hostile file's bytes could break
// the line or command the terminal.
QByteArray printable(QByteArray name)
{
    name.truncate(MaxNameLength);
    std::replace_if(name.begin(), name.end(), [](char c) { return c < 0x20 || c > 0x7e; }, '?');
    return name;
}

// The name that starts at offset in a table of names ended by NUL.
QByteArray nameIn(const QByteArray &table, quint64 offset)
{
    if (offset >= quint64(table.size()))
        return {};
    const qsizetype start = qsizetype(offset);
    const qsizetype end = table.indexOf('\0', start);
    return printable(table.sliced(start, (end < 0 ? table.size() : end) - start));
}

bool isResourceName(const QByteArray &name)
{
    return name == "fpc.resources" || name == ".fpc.resources" || name == ".rsrc";
}

// A section with its bytes cut to those the file holds; none when it
// holds none.
std::optional<ProgramSection> inFile(const FileBytes &file, ProgramSection section, quint64 offset, quint64 size)
{
    if (offset >= quint64(file.size()) || size == 0)
        return std::nullopt;
    section.offset = qint64(offset);
    section.size = qint64(std::min<quint64>(size, quint64(file.size()) - offset));
    return section;
}

struct ElfShape
{
    qsizetype entry; // the size of a section header
    quint64 tableOffset;
    quint64 count;
    quint64 namesIndex;
};

constexpr quint64 ElfNoBits = 8;
constexpr quint64 ElfAlloc = 0x2;
constexpr quint64 ElfExecute = 0x4;
constexpr quint64 ElfExtendedIndex = 0xffff;

ProgramSection::Kind elfKind(const QByteArray &name, quint64 flags)
{
    if (isResourceName(name))
        return ProgramSection::Kind::Resources;
    if (!(flags & ElfAlloc))
        return ProgramSection::Kind::Unloaded;
    return flags & ElfExecute ? ProgramSection::Kind::Code : ProgramSection::Kind::Data;
}

QList<ProgramSection> elfSections(const FileBytes &file, const QByteArray &header)
{
    const bool wide = header[4] == 2;
    const Fields fields(header, header[5] == 2);
    ElfShape shape{wide ? 64 : 40, fields.at(wide ? 0x28 : 0x20, wide ? 8 : 4),
                   fields.at(wide ? 0x3c : 0x30, 2), fields.at(wide ? 0x3e : 0x32, 2)};
    // Headers of another size than the format's are not believed: the
    // table then stays within a few MiB, however many sections it declares.
    const quint64 entrySize = fields.at(wide ? 0x3a : 0x2e, 2);
    if (entrySize != quint64(shape.entry) || shape.tableOffset == 0)
        return {};
    // Past 0xff00 sections, the first header holds their count and the
    // index of the names' table.
    if (const auto first = file.read(shape.tableOffset, quint64(shape.entry))) {
        const Fields zero(*first, header[5] == 2);
        if (shape.count == 0)
            shape.count = zero.at(wide ? 0x20 : 0x14, wide ? 8 : 4);
        if (shape.namesIndex == ElfExtendedIndex)
            shape.namesIndex = zero.at(wide ? 0x28 : 0x18, 4);
    }
    shape.count = std::min(shape.count, MaxSections);
    if (shape.count == 0 || !file.holds(shape.tableOffset, shape.count * entrySize))
        return {};
    const auto table = file.read(shape.tableOffset, shape.count * entrySize);
    if (!table)
        return {};
    const Fields entries(*table, header[5] == 2);
    const auto field = [&](quint64 index, qsizetype offset64, qsizetype offset32, int width64) {
        return entries.at(qsizetype(index * entrySize) + (wide ? offset64 : offset32), wide ? width64 : 4);
    };
    QByteArray names;
    if (shape.namesIndex < shape.count) {
        const quint64 size = field(shape.namesIndex, 0x20, 0x14, 8);
        if (size <= quint64(MaxNameTable))
            names = file.read(field(shape.namesIndex, 0x18, 0x10, 8), size).value_or(QByteArray());
    }
    QList<ProgramSection> sections;
    for (quint64 index = 1; index < shape.count; ++index) {
        if (field(index, 0x04, 0x04, 4) == ElfNoBits)
            continue;
        ProgramSection section;
        section.name = nameIn(names, field(index, 0x00, 0x00, 4));
        section.kind = elfKind(section.name, field(index, 0x08, 0x08, 8));
        if (auto placed = inFile(file, section, field(index, 0x18, 0x10, 8), field(index, 0x20, 0x14, 8)))
            sections << *placed;
    }
    return sections;
}

constexpr quint64 PeCode = 0x20;
constexpr quint64 PeExecute = 0x20000000;
constexpr quint64 PeDiscardable = 0x02000000;
constexpr qsizetype PeSectionHeader = 40;

ProgramSection::Kind peKind(const QByteArray &name, quint64 characteristics)
{
    if (isResourceName(name))
        return ProgramSection::Kind::Resources;
    if (characteristics & (PeCode | PeExecute))
        return ProgramSection::Kind::Code;
    return characteristics & PeDiscardable ? ProgramSection::Kind::Unloaded : ProgramSection::Kind::Data;
}

// A name of eight bytes, or "/n" for the one at n in the string table that
// follows the symbols: the way long names such as .debug_info are kept.
QByteArray peName(QByteArray name, const QByteArray &strings)
{
    name.truncate(name.indexOf('\0') < 0 ? name.size() : name.indexOf('\0'));
    if (!name.startsWith('/'))
        return printable(name);
    bool number = false;
    const quint64 offset = name.mid(1).toULongLong(&number);
    return number && !strings.isEmpty() ? nameIn(strings, offset) : printable(name);
}

QByteArray peStrings(const FileBytes &file, const Fields &coff)
{
    const quint64 symbols = coff.at(8, 4);
    const quint64 stringsOffset = symbols + coff.at(12, 4) * 18;
    if (symbols == 0 || !file.holds(stringsOffset, 4))
        return {};
    const auto length = file.read(stringsOffset, 4);
    const quint64 size = length ? Fields(*length, false).at(0, 4) : 0;
    if (size <= 4 || size > quint64(MaxNameTable))
        return {};
    return file.read(stringsOffset, size).value_or(QByteArray());
}

QList<ProgramSection> peSections(const FileBytes &file, const QByteArray &dosHeader)
{
    const quint64 peOffset = Fields(dosHeader, false).at(0x3c, 4);
    const auto head = file.read(peOffset, 24);
    if (!head || !head->startsWith(QByteArrayView("PE\0\0", 4)))
        return {};
    const QByteArray coffBytes = head->sliced(4);
    const Fields coff(coffBytes, false);
    const quint64 count = coff.at(2, 2);
    const quint64 tableOffset = peOffset + 24 + coff.at(16, 2);
    const auto table = file.read(tableOffset, count * PeSectionHeader);
    if (!table)
        return {};
    const QByteArray strings = peStrings(file, coff);
    const Fields entries(*table, false);
    QList<ProgramSection> sections;
    for (quint64 index = 0; index < count; ++index) {
        const qsizetype at = qsizetype(index) * PeSectionHeader;
        ProgramSection section;
        section.name = peName(table->sliced(at, 8), strings);
        section.kind = peKind(section.name, entries.at(at + 36, 4));
        if (auto placed = inFile(file, section, entries.at(at + 20, 4), entries.at(at + 16, 4)))
            sections << *placed;
    }
    return sections;
}

const QByteArray VersionInfoKey = QByteArray("V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O\0\0\0", 32);
// A Version Info block: its length, its value's, its type, then its key.
constexpr qsizetype VersionInfoKeyAt = 6;
// A form's stream, as Lazarus and Delphi store it among the resources.
const QByteArray FormSignature = QByteArrayLiteral("TPF0");

} // namespace

// Cuts the file where a section begins or ends; each piece belongs to the
// first section, in the headers' order, that holds it. Thousands of
// sections then cost a few steps per occurrence, not a pass over them all.
void ProgramLayout::indexSections()
{
    QList<std::pair<qint64, qsizetype>> bounds; // an offset, and the section that begins or ends there
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        bounds << std::pair{m_sections[i].offset, i} << std::pair{m_sections[i].offset + m_sections[i].size, i};
    std::sort(bounds.begin(), bounds.end());
    std::set<qsizetype> open;
    for (qsizetype b = 0; b < bounds.size();) {
        const qint64 at = bounds[b].first;
        for (; b < bounds.size() && bounds[b].first == at; ++b) {
            const qsizetype section = bounds[b].second;
            if (m_sections[section].offset == at)
                open.insert(section);
            else
                open.erase(section);
        }
        m_pieceStarts << at;
        m_pieceOwners << (open.empty() ? -1 : *open.begin());
    }
}

const ProgramSection *ProgramLayout::sectionAt(qint64 offset) const
{
    const auto after = std::upper_bound(m_pieceStarts.cbegin(), m_pieceStarts.cend(), offset);
    if (after == m_pieceStarts.cbegin())
        return nullptr;
    const qsizetype owner = m_pieceOwners[std::prev(after) - m_pieceStarts.cbegin()];
    return owner < 0 ? nullptr : &m_sections[owner];
}

// Spans sorted and merged where they meet, for a search that halves them:
// a hostile file's countless blocks cost a few steps per occurrence.
void ProgramLayout::merge(QList<Span> &spans)
{
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.begin < b.begin; });
    QList<Span> merged;
    for (const Span &span : std::as_const(spans)) {
        if (!merged.isEmpty() && span.begin <= merged.last().end)
            merged.last().end = std::max(merged.last().end, span.end);
        else
            merged << span;
    }
    spans = merged;
}

bool ProgramLayout::holds(const QList<Span> &merged, qint64 offset)
{
    const auto after = std::upper_bound(merged.cbegin(), merged.cend(), offset,
                                        [](qint64 at, const Span &span) { return at < span.begin; });
    return after != merged.cbegin() && offset < std::prev(after)->end;
}

ResourceKind ProgramLayout::resourceAt(qint64 offset) const
{
    if (holds(m_versionInfo, offset))
        return ResourceKind::VersionInfo;
    if (holds(m_forms, offset))
        return ResourceKind::Form;
    return ResourceKind::Other;
}

// Version Info blocks span the length they declare; a form's stream runs
// to the next resource found, or to the section's end.
void ProgramLayout::findResources(QIODevice &device, const ProgramSection &section)
{
    if (section.size > MaxResourceSection)
        return;
    const auto bytes = FileBytes(device).read(quint64(section.offset), quint64(section.size));
    if (!bytes)
        return;
    QList<qint64> starts;
    for (qsizetype key = bytes->indexOf(VersionInfoKey); key >= 0; key = bytes->indexOf(VersionInfoKey, key + 1)) {
        const qsizetype start = key - VersionInfoKeyAt;
        const quint64 length = Fields(*bytes, false).at(start, 2);
        if (start < 0 || length < quint64(VersionInfoKeyAt + VersionInfoKey.size()))
            continue;
        m_versionInfo.append({section.offset + start,
                              section.offset + std::min<qint64>(start + qint64(length), bytes->size())});
        starts << start;
    }
    for (qsizetype form = bytes->indexOf(FormSignature); form >= 0; form = bytes->indexOf(FormSignature, form + 1))
        starts << form;
    std::sort(starts.begin(), starts.end());
    for (qsizetype form = bytes->indexOf(FormSignature); form >= 0; form = bytes->indexOf(FormSignature, form + 1)) {
        const auto next = std::upper_bound(starts.cbegin(), starts.cend(), qint64(form));
        m_forms.append({section.offset + form, section.offset + (next == starts.cend() ? bytes->size() : *next)});
    }
}

ProgramLayout ProgramLayout::read(QIODevice &device)
{
    ProgramLayout layout;
    const FileBytes file(device);
    if (!device.isSequential()) {
        const QByteArray header = file.read(0, 64).value_or(QByteArray());
        if (header.startsWith("\x7f" "ELF") && (header[4] == 1 || header[4] == 2) && (header[5] == 1 || header[5] == 2)) {
            layout.m_sections = elfSections(file, header);
            layout.m_format = layout.m_sections.isEmpty() ? Format::Bytes : Format::Elf;
        } else if (header.startsWith("MZ")) {
            layout.m_sections = peSections(file, header);
            layout.m_format = layout.m_sections.isEmpty() ? Format::Bytes : Format::Pe;
        }
        for (const ProgramSection &section : std::as_const(layout.m_sections)) {
            if (section.kind == ProgramSection::Kind::Resources)
                layout.findResources(device, section);
        }
        layout.indexSections();
        merge(layout.m_versionInfo);
        merge(layout.m_forms);
        device.seek(0);
    }
    return layout;
}

namespace {

constexpr int ResourceKinds = 3;

} // namespace

int ProgramLayout::placeAt(qint64 offset) const
{
    const ProgramSection *section = sectionAt(offset);
    if (!section)
        return -1;
    const int index = int(section - m_sections.constData());
    const bool resources = section->kind == ProgramSection::Kind::Resources;
    return index * ResourceKinds + (resources ? int(resourceAt(offset)) : 0);
}

std::optional<ResourceKind> ProgramLayout::resourceOf(int place) const
{
    if (place < 0 || m_sections[place / ResourceKinds].kind != ProgramSection::Kind::Resources)
        return std::nullopt;
    return ResourceKind(place % ResourceKinds);
}

QString ProgramLayout::placeName(int place) const
{
    if (m_format == Format::Bytes)
        return {};
    if (place < 0)
        return QStringLiteral("une partie du fichier hors des sections");
    const ProgramSection &section = m_sections[place / ResourceKinds];
    const QString name = section.name.isEmpty() ? QStringLiteral("une section sans nom")
                                                : QString::fromLatin1(section.name);
    switch (section.kind) {
    case ProgramSection::Kind::Code:
        return name + QStringLiteral(" (code)");
    case ProgramSection::Kind::Data:
        return name + QStringLiteral(" (données)");
    case ProgramSection::Kind::Unloaded:
        return name + QStringLiteral(" (symboles ou mise au point, hors mémoire)");
    case ProgramSection::Kind::Resources:
        break;
    }
    switch (ResourceKind(place % ResourceKinds)) {
    case ResourceKind::VersionInfo:
        return name + QStringLiteral(" (ressources, Version Info)");
    case ResourceKind::Form:
        return name + QStringLiteral(" (ressources, fiche)");
    case ResourceKind::Other:
        break;
    }
    return name + QStringLiteral(" (ressources)");
}

} // namespace ombrelis
