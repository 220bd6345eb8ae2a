#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrelis {

// A program's bytes, read at any offset.
class ProgramBytes
{
public:
    virtual ~ProgramBytes() = default;

    virtual std::int64_t size() const = 0;
    // The length bytes at offset, which lie within size(); none where they
    // could not all be read (a file cut meanwhile). A read that fails
    // throws what the caller understands.
    virtual std::optional<std::string> readAt(std::int64_t offset, std::size_t length) = 0;
};

// A part of a program's file as its headers declare it.
struct ProgramSection
{
    enum class Kind {
        Code,
        Data,
        Resources, // Windows' .rsrc, Free Pascal's fpc.resources: Version Info, forms, icons
        Unloaded,  // symbols, debugging information: in the file, never in memory
    };

    std::string name;
    Kind kind = Kind::Data;
    std::int64_t offset = 0; // in the file
    std::int64_t size = 0;   // the bytes the file holds, within its size
};

// What a resource holds, as far as its bytes tell.
enum class ResourceKind { VersionInfo, Form, Other };

// The sections of an ELF or PE program, and where its resources hold Version
// Info and forms. A file of another format, or whose headers are cut short
// or point outside it, has no section (or those that could be read whole)
// and is read as plain bytes: a program stripped of its section headers
// too.
class ProgramLayout
{
public:
    enum class Format { Bytes, Elf, Pe };

    Format format() const { return m_format; }
    const std::vector<ProgramSection> &sections() const { return m_sections; }

    // The section holding the byte at offset, or none.
    const ProgramSection *sectionAt(std::int64_t offset) const;
    ResourceKind resourceAt(std::int64_t offset) const;

    // Where the byte at offset lies, as a number the bytes described alike
    // share: its section and, among resources, what they hold.
    int placeAt(std::int64_t offset) const;
    // What a report puts after "dans": "fpc.resources (ressources, Version
    // Info)", ".text (code)", "une partie du fichier hors des sections";
    // empty for a program without sections. In UTF-8.
    std::string placeName(int place) const;
    // What the resources at a place hold; none for a place outside them.
    std::optional<ResourceKind> resourceOf(int place) const;

    // Reads the headers of the program, and the resource sections (of a
    // sensible size) to find Version Info and forms. Trusts no offset nor
    // count of the headers. What a failed read throws passes through; a
    // read that ends short leaves what it would have told unknown, for the
    // search that follows to find the file cut.
    static ProgramLayout read(ProgramBytes &program);

private:
    struct Span
    {
        std::int64_t begin;
        std::int64_t end;
    };

    void indexSections();
    void findResources(ProgramBytes &program, const ProgramSection &section);
    static void merge(std::vector<Span> &spans);
    static bool holds(const std::vector<Span> &merged, std::int64_t offset);

    Format m_format = Format::Bytes;
    std::vector<ProgramSection> m_sections;
    std::vector<std::int64_t> m_pieceStarts;    // where each piece of the file begins, in order
    std::vector<std::ptrdiff_t> m_pieceOwners; // the section holding each piece, or -1
    std::vector<Span> m_versionInfo;
    std::vector<Span> m_forms;
};

} // namespace ombrelis
