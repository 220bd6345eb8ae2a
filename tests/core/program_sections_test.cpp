// The sections of ELF and PE programs read from their headers: made byte by
// byte, read back as readelf reads a real program, and cut or spoiled at
// every byte without a read outside the file.
#include "core/device_bytes.h"
#include "search/program_sections.h"
#include "support/process_run.h"
#include "support/program_images.h"
#include "support/temporary_work_dir.h"
#include "support/test_names.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>

#include <gtest/gtest.h>

#include <random>

namespace {

using ombrelis::ProgramLayout;
using ombrelis::ProgramSection;
using ombrelis::ResourceKind;
using Kind = ProgramSection::Kind;

// The image is taken by value so the buffer reads its own copy. Reading the layout must leave the
// device back at position 0.
ProgramLayout layoutOf(QByteArray image)
{
    QBuffer device(&image);
    device.open(QIODevice::ReadOnly);
    ProgramLayout layout = ombrelis::readProgramLayout(device);
    EXPECT_EQ(device.pos(), 0);
    return layout;
}

const QByteArray Code = QByteArray("\x55\x48\x89\xe5\xc3 code", 10);
const QByteArray Literal = "Texte resté en clair";
// The Version Info block, the form stream and the raw RCDATA bytes follow each other in that
// order, and the check on raw in the table test depends on that.
const QByteArray Resources = images::versionInfo(QStringLiteral("Pozsár Zsolt"))
    + images::formStream("Légende de la fiche") + QByteArray("RCDATA brut", 11);

// .bss is built with an extra flag set. It is absent from ElfNamed, so it is not read back as a
// section.
QList<images::Section> elfSections()
{
    using namespace images;
    return {{".text", ElfAlloc | ElfExecute, Code},
            {".rodata", ElfAlloc, Literal},
            {".bss", ElfAlloc | ElfWrite, QByteArray(64, '\0'), true},
            {".comment", 0, "GCC: (essai)"},
            {"fpc.resources", ElfAlloc | ElfWrite, Resources}};
}

QList<images::Section> peSections()
{
    using namespace images;
    return {{".text", PeCode, Code},
            {".rdata", PeReadOnlyData, Literal},
            {".rsrc", PeReadOnlyData, Resources},
            {".debug_info", PeDebug, "informations de mise au point"}};
}

// Only the name and the kind are compared, so offsets and sizes stay out of the tables. operator==
// and PrintTo let gtest compare and print lists of them.
struct Named
{
    std::string name;
    Kind kind;
};

QList<Named> named(const ProgramLayout &layout)
{
    QList<Named> sections;
    for (const ProgramSection &section : layout.sections())
        sections.append({section.name, section.kind});
    return sections;
}

bool operator==(const Named &a, const Named &b)
{
    return a.name == b.name && a.kind == b.kind;
}

void PrintTo(const Named &n, std::ostream *os)
{
    *os << n.name << "/" << int(n.kind);
}

// Where each part of an image lies, as a report names it.
QString placeOf(const ProgramLayout &layout, qint64 offset)
{
    // placeAt maps an offset to a place, and placeName gives the text a report shows for it.
    return QString::fromStdString(layout.placeName(layout.placeAt(offset)));
}

struct Image
{
    const char *what;
    QByteArray image;
    QList<Named> sections;
    QString codePlace;
    QString literalPlace;
    QString resourcesPlace;
};

class ProgramImages : public testing::TestWithParam<Image>
{
};

TEST_P(ProgramImages, NamesEachSectionAndWhatItsResourcesHold)
{
    const Image &c = GetParam();
    // The first four bytes at a section's offset match the first four within its size only when
    // the section holds at least four bytes or ends the file.
    const ProgramLayout layout = layoutOf(c.image);
    EXPECT_EQ(named(layout), c.sections);
    for (const ProgramSection &section : layout.sections())
        EXPECT_EQ(c.image.mid(section.offset, 4), c.image.mid(section.offset, section.size).left(4));
    // Offsets 3 and 5 bytes into the contents, so a place is found for bytes past a section's
    // start too.
    EXPECT_EQ(placeOf(layout, images::contentOffset(c.image, Code) + 3), c.codePlace);
    EXPECT_EQ(placeOf(layout, images::contentOffset(c.image, Literal) + 5), c.literalPlace);
    const qint64 resources = images::contentOffset(c.image, Resources);
    ASSERT_GE(resources, 0);
    const qint64 author = images::contentOffset(c.image, images::utf16(QStringLiteral("Pozsár")));
    const qint64 caption = images::contentOffset(c.image, "Légende");
    const qint64 raw = images::contentOffset(c.image, "RCDATA");
    // resourceAt classifies a single offset, while resourceOf classifies a place as placeAt gives
    // it. The code's place has no resource kind.
    EXPECT_EQ(layout.resourceAt(author), ResourceKind::VersionInfo);
    EXPECT_EQ(layout.resourceAt(caption), ResourceKind::Form);
    EXPECT_EQ(placeOf(layout, author), c.resourcesPlace + QStringLiteral(" (ressources, Version Info)"));
    EXPECT_EQ(placeOf(layout, caption), c.resourcesPlace + QStringLiteral(" (ressources, fiche)"));
    EXPECT_EQ(layout.resourceOf(layout.placeAt(author)), ResourceKind::VersionInfo);
    EXPECT_EQ(layout.resourceOf(layout.placeAt(images::contentOffset(c.image, Code))), std::nullopt);
    // The form's stream runs to the section's end: what follows it is no
    // longer told from it.
    EXPECT_EQ(layout.resourceAt(raw), ResourceKind::Form);
    // Offset 0 lies in the file's own header, outside every section.
    EXPECT_EQ(placeOf(layout, 0), QStringLiteral("une partie du fichier hors des sections"));
}

// Read back in header order, with .bss left out and the builder's .shstrtab last, unloaded like
// .comment.
const QList<Named> ElfNamed{{".text", Kind::Code},
                            {".rodata", Kind::Data},
                            {".comment", Kind::Unloaded},
                            {"fpc.resources", Kind::Resources},
                            {".shstrtab", Kind::Unloaded}};

INSTANTIATE_TEST_SUITE_P(
    ProgramSections, ProgramImages,
    testing::Values(Image{"ELF 64 bits", images::elf(elfSections()), ElfNamed, ".text (code)", ".rodata (données)",
                          "fpc.resources"},
                    Image{"ELF 32 bits big endian", images::elf(elfSections(), false, true), ElfNamed,
                          ".text (code)", ".rodata (données)", "fpc.resources"},
                    Image{"PE",
                          images::pe(peSections()),
                          {{".text", Kind::Code},
                           {".rdata", Kind::Data},
                           {".rsrc", Kind::Resources},
                           {".debug_info", Kind::Unloaded}},
                          ".text (code)",
                          ".rdata (données)",
                          ".rsrc"}),
    NameFromWhat());

// Each of these is empty, too short or cut after a magic, or matches no header. Each reads as
// plain Bytes, with no section and an empty place name.
TEST(ProgramSections, AFileOfAnotherFormatHasNoSectionAndNoPlaceName)
{
    for (const QByteArray &bytes : {QByteArray(), QByteArray("MZ"), QByteArray("\x7f" "ELF"),
                                    QByteArray(200, 'x'), QByteArray("MZ") + QByteArray(100, '\xff')}) {
        const ProgramLayout layout = layoutOf(bytes);
        EXPECT_EQ(layout.format(), ProgramLayout::Format::Bytes);
        EXPECT_TRUE(layout.sections().empty());
        EXPECT_EQ(placeOf(layout, 1), QString());
    }
}

// Every section read lies within the file, whatever its headers say.
void expectWithinFile(const QByteArray &image, const char *what)
{
    // Section names must be printable ASCII of at most 64 bytes. Sizes must be positive and must
    // end within the file. The placeName calls on every seventh offset only have to complete;
    // their results are dropped.
    const ProgramLayout layout = layoutOf(image);
    for (const ProgramSection &section : layout.sections()) {
        ASSERT_GE(section.offset, 0) << what;
        ASSERT_GT(section.size, 0) << what;
        ASSERT_LE(section.offset + section.size, image.size()) << what;
        ASSERT_LE(section.name.size(), 64) << what;
        for (const char c : section.name)
            ASSERT_TRUE(c >= 0x20 && c <= 0x7e) << what;
    }
    for (qint64 offset = 0; offset < image.size(); offset += 7)
        layout.placeName(layout.placeAt(offset));
}

// Every prefix of each image, from empty to whole, so each header field is cut at every one of its
// bytes.
TEST(ProgramSections, HeadersCutAtEveryByteReadNothingOutsideTheFile)
{
    for (const QByteArray &image : {images::elf(elfSections()), images::elf(elfSections(), false, true),
                                    images::pe(peSections())}) {
        for (qsizetype size = 0; size <= image.size(); ++size)
            expectWithinFile(image.left(size), "cut");
    }
}

TEST(ProgramSections, SpoiledHeadersReadNothingOutsideTheFile)
{
    // The fixed seed gives the same 3000 spoiled images on each run. Odd rounds spoil the ELF
    // image and even rounds the PE image.
    std::mt19937 random(26);
    const QByteArray elf = images::elf(elfSections());
    const QByteArray pe = images::pe(peSections());
    for (int round = 0; round < 3000; ++round) {
        QByteArray image = round % 2 ? elf : pe;
        // The headers and the section table: the first bytes and the last.
        for (int n = std::uniform_int_distribution<int>(1, 8)(random); n > 0; --n) {
            const bool head = std::uniform_int_distribution<int>(0, 1)(random);
            // Only the first or last 512 bytes are changed, or the whole image when it is shorter.
            // at counts from the start for the head and from the end otherwise.
            const qsizetype region = std::min<qsizetype>(image.size(), 512);
            const qsizetype at = std::uniform_int_distribution<qsizetype>(0, region - 1)(random);
            image[head ? at : image.size() - 1 - at] = char(std::uniform_int_distribution<int>(0, 255)(random));
        }
        expectWithinFile(image, "spoiled");
    }
}

TEST(ProgramSections, CountsAndOffsetsBeyondTheFileAreNotBelieved)
{
    // The offsets are the ELF64 header's section table fields: e_shoff at 0x28, e_shentsize at
    // 0x3a and e_shnum at 0x3c, all little endian. Any one of them pointing past the file empties
    // the section list.
    QByteArray image = images::elf(elfSections());
    QByteArray huge = image;
    huge.replace(0x3c, 2, "\xff\xfe"); // 65534 sections
    EXPECT_TRUE(layoutOf(huge).sections().empty());
    QByteArray far = image;
    far.replace(0x28, 8, QByteArray("\xf8\xff\xff\xff\xff\xff\xff\xff", 8)); // the table at 2^64 - 8
    EXPECT_TRUE(layoutOf(far).sections().empty());
    // Only the table's offset is also checked to drop the format back to Bytes, with no place
    // name.
    EXPECT_EQ(layoutOf(far).format(), ProgramLayout::Format::Bytes);
    EXPECT_EQ(placeOf(layoutOf(far), 10), QString());
    QByteArray wide = image;
    wide.replace(0x3a, 2, QByteArray("\x00\x10", 2)); // headers of 4096 bytes each
    EXPECT_TRUE(layoutOf(wide).sections().empty());
}

// Thousands of sections, each occurrence placed in its own: the index of
// the file's pieces answers as the headers' order does.
TEST(ProgramSections, PlacesEveryOffsetAmongThousandsOfSections)
{
    // The ';' keeps "section 1;" from matching inside "section 10;", so contentOffset finds each
    // section's own bytes.
    QList<images::Section> sections;
    for (int i = 0; i < 3000; ++i)
        sections.append({QByteArray(".s") + QByteArray::number(i), images::ElfAlloc,
                         QByteArray("section ") + QByteArray::number(i) + ';'});
    const QByteArray image = images::elf(sections);
    const ProgramLayout layout = layoutOf(image);
    ASSERT_EQ(layout.sections().size(), 3001u); // and the names' table
    for (int i = 0; i < 3000; ++i) {
        const qint64 at = images::contentOffset(image, sections[i].bytes);
        // The first and the last byte of each section must both be placed in that section.
        EXPECT_EQ(placeOf(layout, at), QStringLiteral(".s%1 (données)").arg(i));
        EXPECT_EQ(placeOf(layout, at + sections[i].bytes.size() - 1), QStringLiteral(".s%1 (données)").arg(i));
    }
    EXPECT_EQ(placeOf(layout, 0), QStringLiteral("une partie du fichier hors des sections"));
}

// A section that lies over another's bytes: the first in the headers'
// order holds them, the other what is left of its own.
TEST(ProgramSections, OverlappingSectionsGiveTheirBytesToTheFirst)
{
    // The first section's contents are 37 bytes long, enough for the second section to start 10
    // bytes into them.
    const QByteArray first = "premiers octets, longs de trente-deux";
    QByteArray image = images::elf({{".first", images::ElfAlloc, first}, {".second", images::ElfAlloc, "seconde"}});
    const qint64 firstAt = images::contentOffset(image, first);
    const qint64 secondAt = images::contentOffset(image, "seconde");
    // The second header now starts in the middle of the first section.
    const qint64 table = qFromLittleEndian<qint64>(image.constData() + 0x28);
    const qint64 secondOffset = table + 2 * 64 + 0x18;
    qToLittleEndian<qint64>(firstAt + 10, image.data() + secondOffset);
    // The new size runs from firstAt + 10 to the end of "seconde". .second then covers the tail of
    // .first's bytes and all of its own.
    qToLittleEndian<qint64>(secondAt + 7 - (firstAt + 10), image.data() + secondOffset + 8);
    const ProgramLayout layout = layoutOf(image);
    // Byte 12 of .first lies inside the overlap but stays with .first. "seconde"'s own bytes still
    // name .second.
    EXPECT_EQ(placeOf(layout, firstAt + 12), QStringLiteral(".first (données)"));
    EXPECT_EQ(placeOf(layout, secondAt + 2), QStringLiteral(".second (données)"));
}

// Countless Version Info blocks with other resources between them: each
// block, and only its bytes, is Version Info.
TEST(ProgramSections, ClassesEveryResourceAmongThousandsOfBlocks)
{
    // The block and the raw bytes alternate 4000 times inside one resources section.
    const QByteArray block = images::versionInfo(QStringLiteral("Pozsár Zsolt"));
    const QByteArray raw("RCDATA brut", 11);
    QByteArray resources;
    for (int i = 0; i < 4000; ++i)
        resources += block + raw;
    const QByteArray image = images::elf({{"fpc.resources", images::ElfAlloc, resources}});
    const ProgramLayout layout = layoutOf(image);
    const qint64 start = images::contentOffset(image, resources);
    for (int i = 0; i < 4000; ++i) {
        // at is the start of pair i. Its block's last byte must be Version Info and the next byte,
        // the first raw byte, Other.
        const qint64 at = start + qint64(i) * (block.size() + raw.size());
        EXPECT_EQ(layout.resourceAt(at + block.size() - 1), ResourceKind::VersionInfo);
        EXPECT_EQ(layout.resourceAt(at + block.size()), ResourceKind::Other);
    }
}

// This test's own program, as readelf reads it: the same sections at the
// same offsets.
TEST(ProgramSections, ReadsARealProgramAsReadelfDoes)
{
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    if (readelf.isEmpty())
        GTEST_SKIP() << "readelf is not installed (binutils)";
    // /proc/self/exe points at the running test program, which is read both by readelf and by
    // readProgramLayout.
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const ProcessRun run = runProcess(readelf, {"-SW", self});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // In readelf -SW output each section takes one line. The captures are its name, type, file
    // offset and size, and the address between them is skipped.
    const QRegularExpression line(QStringLiteral(R"(^\s*\[\s*\d+\]\s+(\S+)\s+(\S+)\s+[0-9a-f]+\s+([0-9a-f]+)\s+([0-9a-f]+))"),
                                  QRegularExpression::MultilineOption);
    QMap<QByteArray, qint64> expected;
    for (auto match = line.globalMatch(run.out); match.hasNext();) {
        const auto m = match.next();
        // NOBITS and empty sections are left out, as readProgramLayout lists only sections with
        // bytes in the file.
        if (m.captured(2) != QStringLiteral("NOBITS") && m.captured(4).toLongLong(nullptr, 16) > 0)
            expected.insert(m.captured(1).toLatin1(), m.captured(3).toLongLong(nullptr, 16));
    }
    ASSERT_FALSE(expected.isEmpty()) << run.out.toStdString();
    QFile program(self);
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    const ProgramLayout layout = ombrelis::readProgramLayout(program);
    QMap<QByteArray, qint64> read;
    for (const ProgramSection &section : layout.sections())
        read.insert(QByteArray::fromStdString(section.name), section.offset);
    EXPECT_EQ(read, expected);
    // One byte into .text must lie in a section of kind Code.
    EXPECT_EQ(layout.sectionAt(expected.value(".text") + 1)->kind, Kind::Code);
}

// A real PE program built by MinGW with a Version Info resource: the same
// sections at the same offsets as objdump reads, long names included, and
// the Version Info found in .rsrc.
TEST(ProgramSections, ReadsARealPeProgramAsObjdumpDoes)
{
    const QString gcc = QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-gcc"));
    const QString windres = QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-windres"));
    const QString objdump = QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-objdump"));
    if (gcc.isEmpty() || windres.isEmpty() || objdump.isEmpty())
        GTEST_SKIP() << "MinGW-w64 is not installed (tools/install-packages.sh test installs it)";
    TemporaryWorkDir dir;
    writeBytes("version.rc", "#pragma code_page(65001)\n1 VERSIONINFO\nFILEVERSION 1,0,0,0\nBEGIN\n"
                             "BLOCK \"StringFileInfo\"\nBEGIN\nBLOCK \"040904E4\"\nBEGIN\n"
                             "VALUE \"CompanyName\", \"Pozs\xc3\xa1r Zsolt\\0\"\nEND\nEND\nEND\n");
    writeBytes("main.c", "int main(void) { return 0; }\n");
    ProcessRun run = runProcess(windres, {"version.rc", "-O", "coff", "-o", "version.o"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // -g adds .debug_info. Its name is longer than the eight bytes a PE section header holds, so
    // it is stored in the COFF string table.
    run = runProcess(gcc, {"-g", "-o", "prog.exe", "main.c", "version.o"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    run = runProcess(objdump, {"-h", "prog.exe"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // "  9 .rsrc  00000170  vma  lma  00003a00  2**2", then its flags.
    const QRegularExpression section(
        QStringLiteral(R"(^\s*\d+\s+(\S+)\s+([0-9a-f]+)\s+[0-9a-f]+\s+[0-9a-f]+\s+([0-9a-f]+)\s+\S+\n\s+(.*)$)"),
        QRegularExpression::MultilineOption);
    QMap<QByteArray, qint64> expected;
    for (auto match = section.globalMatch(run.out); match.hasNext();) {
        const auto m = match.next();
        // Only sections with CONTENTS in their flags have bytes in the file, so only those are
        // expected.
        if (m.captured(4).contains(QStringLiteral("CONTENTS")))
            expected.insert(m.captured(1).toLatin1(), m.captured(3).toLongLong(nullptr, 16));
    }
    ASSERT_TRUE(expected.contains(".rsrc") && expected.contains(".debug_info")) << run.out.toStdString();
    QFile program(QStringLiteral("prog.exe"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    const ProgramLayout layout = ombrelis::readProgramLayout(program);
    EXPECT_EQ(layout.format(), ProgramLayout::Format::Pe);
    QMap<QByteArray, qint64> read;
    for (const ProgramSection &s : layout.sections())
        read.insert(QByteArray::fromStdString(s.name), s.offset);
    EXPECT_EQ(read, expected);
    // Version Info strings are UTF-16, so the author's name is searched for in that form in the
    // whole file.
    const qint64 author = readBytes(QStringLiteral("prog.exe")).indexOf(images::utf16(QStringLiteral("Pozsár")));
    EXPECT_EQ(layout.placeName(layout.placeAt(author)), ".rsrc (ressources, Version Info)");
    EXPECT_EQ(layout.sectionAt(expected.value(".text"))->kind, Kind::Code);
    // .debug_info is classed Unloaded, as in the built PE image.
    EXPECT_EQ(layout.sectionAt(expected.value(".debug_info"))->kind, Kind::Unloaded);
}

} // namespace
