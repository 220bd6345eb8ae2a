#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class QIODevice;

namespace ombrelis {

// A part of a program's file as its headers declare it.
struct ProgramSection
{
    enum class Kind {
        Code,
        Data,
        Resources, // Windows' .rsrc, Free Pascal's fpc.resources: Version Info, forms, icons
        Unloaded,  // symbols, debugging information: in the file, never in memory
    };

    QByteArray name;
    Kind kind = Kind::Data;
    qint64 offset = 0; // in the file
    qint64 size = 0;   // the bytes the file holds, within its size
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
    const QList<ProgramSection> &sections() const { return m_sections; }

    // The section holding the byte at offset, or none.
    const ProgramSection *sectionAt(qint64 offset) const;
    ResourceKind resourceAt(qint64 offset) const;

    // Where the byte at offset lies, as a number the bytes described alike
    // share: its section and, among resources, what they hold.
    int placeAt(qint64 offset) const;
    // What a report puts after "dans": "fpc.resources (ressources, Version
    // Info)", ".text (code)", "une partie du fichier hors des sections";
    // empty for a program without sections.
    QString placeName(int place) const;
    // What the resources at a place hold; none for a place outside them.
    std::optional<ResourceKind> resourceOf(int place) const;

    // Reads the headers of the program on a device that can seek, and the
    // resource sections (of a sensible size) to find Version Info and
    // forms. Trusts no offset nor count of the headers. A read that fails
    // throws an InputOutput Failure; one that ends short leaves what it
    // would have told unknown, for the search that follows to find the
    // file cut. The device's position is left at 0.
    static ProgramLayout read(QIODevice &device);

private:
    struct Span
    {
        qint64 begin;
        qint64 end;
    };

    void indexSections();
    void findResources(QIODevice &device, const ProgramSection &section);
    static void merge(QList<Span> &spans);
    static bool holds(const QList<Span> &merged, qint64 offset);

    Format m_format = Format::Bytes;
    QList<ProgramSection> m_sections;
    QList<qint64> m_pieceStarts;  // where each piece of the file begins, in order
    QList<qsizetype> m_pieceOwners; // the section holding each piece, or -1
    QList<Span> m_versionInfo;
    QList<Span> m_forms;
};

} // namespace ombrelis
