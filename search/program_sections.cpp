#include "search/program_sections.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace ombrelis {

namespace {

// Far more than any real program declares; a header that says more is not
// believed.
constexpr std::uint64_t MaxSections = 65536;
constexpr std::int64_t MaxNameTable = 16 * 1024 * 1024;
// Resources are searched for Version Info and forms up to this size; a
// larger section is still named, its resources left unclassed.
constexpr std::int64_t MaxResourceSection = 16 * 1024 * 1024;

// Reads whole ranges of a file, refusing any that does not lie within it.
class FileBytes
{
public:
    explicit FileBytes(ProgramBytes &program)
        : m_program(program)
        , m_size(program.size())
    {
    }

    std::int64_t size() const { return m_size; }

    bool holds(std::uint64_t offset, std::uint64_t length) const
    {
        return offset <= std::uint64_t(m_size) && length <= std::uint64_t(m_size) - offset;
    }

    // One that ends short (a file cut meanwhile) leaves the range unknown.
    std::optional<std::string> read(std::uint64_t offset, std::uint64_t length) const
    {
        if (!holds(offset, length))
            return std::nullopt;
        return m_program.readAt(std::int64_t(offset), std::size_t(length));
    }

private:
    ProgramBytes &m_program;
    std::int64_t m_size;
};

// Integers of a header in its byte order, read only where the bytes are.
class Fields
{
public:
    Fields(const std::string &bytes, bool bigEndian)
        : m_bytes(bytes)
        , m_bigEndian(bigEndian)
    {
    }

    std::uint64_t at(std::ptrdiff_t offset, int width) const
    {
        if (offset < 0 || offset + width > std::ptrdiff_t(m_bytes.size()))
            return 0;
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i) {
            const int index = m_bigEndian ? i : width - 1 - i;
            value = (value << 8) | std::uint8_t(m_bytes[size_t(offset + index)]);
        }
        return value;
    }

private:
    const std::string &m_bytes;
    bool m_bigEndian;
};

constexpr std::size_t MaxNameLength = 64;

// A name as a report line may show it: a hostile file's bytes could break
// the line or command the terminal.
std::string printable(std::string name)
{
    name.resize(std::min(name.size(), MaxNameLength));
    std::replace_if(name.begin(), name.end(), [](char c) { return c < 0x20 || c > 0x7e; }, '?');
    return name;
}

// The name that starts at offset in a table of names ended by NUL.
std::string nameIn(const std::string &table, std::uint64_t offset)
{
    if (offset >= table.size())
        return {};
    const std::size_t start = std::size_t(offset);
    const std::size_t end = std::min(table.find('\0', start), table.size());
    return printable(table.substr(start, end - start));
}

bool isResourceName(const std::string &name)
{
    return name == "fpc.resources" || name == ".fpc.resources" || name == ".rsrc";
}

// A section with its bytes cut to those the file holds; none when it
// holds none.
std::optional<ProgramSection> inFile(const FileBytes &file, ProgramSection section, std::uint64_t offset,
                                     std::uint64_t size)
{
    if (offset >= std::uint64_t(file.size()) || size == 0)
        return std::nullopt;
    section.offset = std::int64_t(offset);
    section.size = std::int64_t(std::min<std::uint64_t>(size, std::uint64_t(file.size()) - offset));
    return section;
}

struct ElfShape
{
    std::ptrdiff_t entry; // the size of a section header
    std::uint64_t tableOffset;
    std::uint64_t count;
    std::uint64_t namesIndex;
};

constexpr std::uint64_t ElfNoBits = 8;
constexpr std::uint64_t ElfAlloc = 0x2;
constexpr std::uint64_t ElfExecute = 0x4;
constexpr std::uint64_t ElfExtendedIndex = 0xffff;

ProgramSection::Kind elfKind(const std::string &name, std::uint64_t flags)
{
    if (isResourceName(name))
        return ProgramSection::Kind::Resources;
    if (!(flags & ElfAlloc))
        return ProgramSection::Kind::Unloaded;
    return flags & ElfExecute ? ProgramSection::Kind::Code : ProgramSection::Kind::Data;
}

std::vector<ProgramSection> elfSections(const FileBytes &file, const std::string &header)
{
    const bool wide = header[4] == 2;
    const Fields fields(header, header[5] == 2);
    ElfShape shape{wide ? 64 : 40, fields.at(wide ? 0x28 : 0x20, wide ? 8 : 4),
                   fields.at(wide ? 0x3c : 0x30, 2), fields.at(wide ? 0x3e : 0x32, 2)};
    // Headers of another size than the format's are not believed: the
    // table then stays within a few MiB, however many sections it declares.
    const std::uint64_t entrySize = fields.at(wide ? 0x3a : 0x2e, 2);
    if (entrySize != std::uint64_t(shape.entry) || shape.tableOffset == 0)
        return {};
    // Past 0xff00 sections, the first header holds their count and the
    // index of the names' table.
    if (const auto first = file.read(shape.tableOffset, std::uint64_t(shape.entry))) {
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
    const auto field = [&](std::uint64_t index, std::ptrdiff_t offset64, std::ptrdiff_t offset32, int width64) {
        return entries.at(std::ptrdiff_t(index * entrySize) + (wide ? offset64 : offset32), wide ? width64 : 4);
    };
    std::string names;
    if (shape.namesIndex < shape.count) {
        const std::uint64_t size = field(shape.namesIndex, 0x20, 0x14, 8);
        if (size <= std::uint64_t(MaxNameTable))
            names = file.read(field(shape.namesIndex, 0x18, 0x10, 8), size).value_or(std::string());
    }
    std::vector<ProgramSection> sections;
    for (std::uint64_t index = 1; index < shape.count; ++index) {
        if (field(index, 0x04, 0x04, 4) == ElfNoBits)
            continue;
        ProgramSection section;
        section.name = nameIn(names, field(index, 0x00, 0x00, 4));
        section.kind = elfKind(section.name, field(index, 0x08, 0x08, 8));
        if (auto placed = inFile(file, section, field(index, 0x18, 0x10, 8), field(index, 0x20, 0x14, 8)))
            sections.push_back(*placed);
    }
    return sections;
}

constexpr std::uint64_t PeCode = 0x20;
constexpr std::uint64_t PeExecute = 0x20000000;
constexpr std::uint64_t PeDiscardable = 0x02000000;
constexpr std::ptrdiff_t PeSectionHeader = 40;

ProgramSection::Kind peKind(const std::string &name, std::uint64_t characteristics)
{
    if (isResourceName(name))
        return ProgramSection::Kind::Resources;
    if (characteristics & (PeCode | PeExecute))
        return ProgramSection::Kind::Code;
    return characteristics & PeDiscardable ? ProgramSection::Kind::Unloaded : ProgramSection::Kind::Data;
}

// A name of eight bytes, or "/n" for the one at n in the string table that
// follows the symbols: the way long names such as .debug_info are kept.
bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A decimal number, between blanks and after a plus sign if it likes; none
// for anything else.
std::optional<std::uint64_t> decimalNumber(std::string_view text)
{
    while (!text.empty() && isAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isAsciiSpace(text.back()))
        text.remove_suffix(1);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char digit : text)
        value = value * 10 + std::uint64_t(digit - '0');
    return value;
}

// A name of eight bytes, or "/n" for the one at n in the string table that
// follows the symbols: the way long names such as .debug_info are kept.
std::string peName(std::string name, const std::string &strings)
{
    name.resize(std::min(name.find('\0'), name.size()));
    if (!name.starts_with('/'))
        return printable(name);
    const std::optional<std::uint64_t> offset = decimalNumber(std::string_view(name).substr(1));
    return offset && !strings.empty() ? nameIn(strings, *offset) : printable(name);
}

std::string peStrings(const FileBytes &file, const Fields &coff)
{
    const std::uint64_t symbols = coff.at(8, 4);
    const std::uint64_t stringsOffset = symbols + coff.at(12, 4) * 18;
    if (symbols == 0 || !file.holds(stringsOffset, 4))
        return {};
    const auto length = file.read(stringsOffset, 4);
    const std::uint64_t size = length ? Fields(*length, false).at(0, 4) : 0;
    if (size <= 4 || size > std::uint64_t(MaxNameTable))
        return {};
    return file.read(stringsOffset, size).value_or(std::string());
}

std::vector<ProgramSection> peSections(const FileBytes &file, const std::string &dosHeader)
{
    const std::uint64_t peOffset = Fields(dosHeader, false).at(0x3c, 4);
    const auto head = file.read(peOffset, 24);
    if (!head || !head->starts_with(std::string_view("PE\0\0", 4)))
        return {};
    const std::string coffBytes = head->substr(4);
    const Fields coff(coffBytes, false);
    const std::uint64_t count = coff.at(2, 2);
    const std::uint64_t tableOffset = peOffset + 24 + coff.at(16, 2);
    const auto table = file.read(tableOffset, count * PeSectionHeader);
    if (!table)
        return {};
    const std::string strings = peStrings(file, coff);
    const Fields entries(*table, false);
    std::vector<ProgramSection> sections;
    for (std::uint64_t index = 0; index < count; ++index) {
        const std::ptrdiff_t at = std::ptrdiff_t(index) * PeSectionHeader;
        ProgramSection section;
        section.name = peName(table->substr(size_t(at), 8), strings);
        section.kind = peKind(section.name, entries.at(at + 36, 4));
        if (auto placed = inFile(file, section, entries.at(at + 20, 4), entries.at(at + 16, 4)))
            sections.push_back(*placed);
    }
    return sections;
}

constexpr std::string_view VersionInfoKey("V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O\0\0\0", 32);
// A Version Info block: its length, its value's, its type, then its key.
constexpr std::ptrdiff_t VersionInfoKeyAt = 6;
// A form's stream, as Lazarus and Delphi store it among the resources.
constexpr std::string_view FormSignature("TPF0");

} // namespace

// Cuts the file where a section begins or ends; each piece belongs to the
// first section, in the headers' order, that holds it. Thousands of
// sections then cost a few steps per occurrence, not a pass over them all.
void ProgramLayout::indexSections()
{
    std::vector<std::pair<std::int64_t, std::ptrdiff_t>> bounds; // an offset, and the section that begins or ends there
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        bounds.emplace_back(m_sections[i].offset, std::ptrdiff_t(i));
        bounds.emplace_back(m_sections[i].offset + m_sections[i].size, std::ptrdiff_t(i));
    }
    std::sort(bounds.begin(), bounds.end());
    std::set<std::ptrdiff_t> open;
    for (std::size_t b = 0; b < bounds.size();) {
        const std::int64_t at = bounds[b].first;
        for (; b < bounds.size() && bounds[b].first == at; ++b) {
            const std::ptrdiff_t section = bounds[b].second;
            if (m_sections[size_t(section)].offset == at)
                open.insert(section);
            else
                open.erase(section);
        }
        m_pieceStarts.push_back(at);
        m_pieceOwners.push_back(open.empty() ? -1 : *open.begin());
    }
}

const ProgramSection *ProgramLayout::sectionAt(std::int64_t offset) const
{
    const auto after = std::upper_bound(m_pieceStarts.cbegin(), m_pieceStarts.cend(), offset);
    if (after == m_pieceStarts.cbegin())
        return nullptr;
    const std::ptrdiff_t owner = m_pieceOwners[size_t(std::prev(after) - m_pieceStarts.cbegin())];
    return owner < 0 ? nullptr : &m_sections[size_t(owner)];
}

// Spans sorted and merged where they meet, for a search that halves them:
// a hostile file's countless blocks cost a few steps per occurrence.
void ProgramLayout::merge(std::vector<Span> &spans)
{
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.begin < b.begin; });
    std::vector<Span> merged;
    for (const Span &span : spans) {
        if (!merged.empty() && span.begin <= merged.back().end)
            merged.back().end = std::max(merged.back().end, span.end);
        else
            merged.push_back(span);
    }
    spans = merged;
}

bool ProgramLayout::holds(const std::vector<Span> &merged, std::int64_t offset)
{
    const auto after = std::upper_bound(merged.cbegin(), merged.cend(), offset,
                                        [](std::int64_t at, const Span &span) { return at < span.begin; });
    return after != merged.cbegin() && offset < std::prev(after)->end;
}

ResourceKind ProgramLayout::resourceAt(std::int64_t offset) const
{
    if (holds(m_versionInfo, offset))
        return ResourceKind::VersionInfo;
    if (holds(m_forms, offset))
        return ResourceKind::Form;
    return ResourceKind::Other;
}

// Version Info blocks span the length they declare; a form's stream runs
// to the next resource found, or to the section's end.
void ProgramLayout::findResources(ProgramBytes &program, const ProgramSection &section)
{
    if (section.size > MaxResourceSection)
        return;
    const auto bytes = FileBytes(program).read(std::uint64_t(section.offset), std::uint64_t(section.size));
    if (!bytes)
        return;
    const std::int64_t size = std::int64_t(bytes->size());
    std::vector<std::int64_t> starts;
    for (std::size_t key = bytes->find(VersionInfoKey); key != std::string::npos;
         key = bytes->find(VersionInfoKey, key + 1)) {
        const std::ptrdiff_t start = std::ptrdiff_t(key) - VersionInfoKeyAt;
        const std::uint64_t length = Fields(*bytes, false).at(start, 2);
        if (start < 0 || length < std::uint64_t(VersionInfoKeyAt) + VersionInfoKey.size())
            continue;
        m_versionInfo.push_back(
            {section.offset + start, section.offset + std::min<std::int64_t>(start + std::int64_t(length), size)});
        starts.push_back(start);
    }
    for (std::size_t form = bytes->find(FormSignature); form != std::string::npos;
         form = bytes->find(FormSignature, form + 1))
        starts.push_back(std::int64_t(form));
    std::sort(starts.begin(), starts.end());
    for (std::size_t form = bytes->find(FormSignature); form != std::string::npos;
         form = bytes->find(FormSignature, form + 1)) {
        const auto next = std::upper_bound(starts.cbegin(), starts.cend(), std::int64_t(form));
        m_forms.push_back({section.offset + std::int64_t(form), section.offset + (next == starts.cend() ? size : *next)});
    }
}

ProgramLayout ProgramLayout::read(ProgramBytes &program)
{
    ProgramLayout layout;
    const FileBytes file(program);
    const std::string header = file.read(0, 64).value_or(std::string());
    if (header.starts_with("\x7f" "ELF") && (header[4] == 1 || header[4] == 2) && (header[5] == 1 || header[5] == 2)) {
        layout.m_sections = elfSections(file, header);
        layout.m_format = layout.m_sections.empty() ? Format::Bytes : Format::Elf;
    } else if (header.starts_with("MZ")) {
        layout.m_sections = peSections(file, header);
        layout.m_format = layout.m_sections.empty() ? Format::Bytes : Format::Pe;
    }
    for (const ProgramSection &section : layout.m_sections) {
        if (section.kind == ProgramSection::Kind::Resources)
            layout.findResources(program, section);
    }
    layout.indexSections();
    merge(layout.m_versionInfo);
    merge(layout.m_forms);
    return layout;
}

namespace {

constexpr int ResourceKinds = 3;

} // namespace

int ProgramLayout::placeAt(std::int64_t offset) const
{
    const ProgramSection *section = sectionAt(offset);
    if (!section)
        return -1;
    const int index = int(section - m_sections.data());
    const bool resources = section->kind == ProgramSection::Kind::Resources;
    return index * ResourceKinds + (resources ? int(resourceAt(offset)) : 0);
}

std::optional<ResourceKind> ProgramLayout::resourceOf(int place) const
{
    if (place < 0 || m_sections[size_t(place / ResourceKinds)].kind != ProgramSection::Kind::Resources)
        return std::nullopt;
    return ResourceKind(place % ResourceKinds);
}

// Section names hold printable ASCII alone: they are UTF-8 as they stand.
std::string ProgramLayout::placeName(int place) const
{
    if (m_format == Format::Bytes)
        return {};
    if (place < 0)
        return "une partie du fichier hors des sections";
    const ProgramSection &section = m_sections[size_t(place / ResourceKinds)];
    const std::string name = section.name.empty() ? "une section sans nom" : section.name;
    switch (section.kind) {
    case ProgramSection::Kind::Code:
        return name + " (code)";
    case ProgramSection::Kind::Data:
        return name + " (données)";
    case ProgramSection::Kind::Unloaded:
        return name + " (symboles ou mise au point, hors mémoire)";
    case ProgramSection::Kind::Resources:
        break;
    }
    switch (ResourceKind(place % ResourceKinds)) {
    case ResourceKind::VersionInfo:
        return name + " (ressources, Version Info)";
    case ResourceKind::Form:
        return name + " (ressources, fiche)";
    case ResourceKind::Other:
        break;
    }
    return name + " (ressources)";
}

} // namespace ombrelis
