// ombrelis-cli --check-binary as a build runs it: several listings and a
// file of texts in one run, every place a text lies with its section, a
// form given wrongly and a changed key never read as an all-clear, and no
// text ever printed.
#include "support/process_run.h"
#include "support/program_images.h"
#include "support/qt_printers.h"
#include "support/temporary_work_dir.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

namespace {

using ::PrintTo;

// Texts with non-ASCII letters planted in the test programs, so that their UTF-8, UTF-16LE and
// Windows-1252 bytes all differ; expectNoText checks they never reach the output.
const QString Author = QStringLiteral("Pozsár Zsolt");
const QString Product = QStringLiteral("Produit à cacher");

// Run options that feed the given bytes to the child's standard input.
ProcessOptions input(const QByteArray &bytes)
{
    ProcessOptions options;
    options.input = bytes;
    return options;
}

// No text of the run's listings or files may show in what it prints.
void expectNoText(const ProcessRun &run)
{
    // Checks the whole texts and one word of each, so that even part of a text echoed in a message
    // fails.
    for (const QString &text : {Author, Product, QStringLiteral("Zsolt"), QStringLiteral("cacher")}) {
        EXPECT_FALSE(run.out.contains(text)) << run.out.toStdString();
        EXPECT_FALSE(run.err.contains(text)) << run.err.toStdString();
    }
}

// Writes unit Produits with two UTF-8 messages under "clé une" and unit Auteurs with one message
// under "clé deux" and no --encoding, which the refusal cases show gives Windows-1252; a failed
// write ends only this helper, so callers fail later.
void writeUnits()
{
    writeBytes("produits.txt", "PRODUIT=" + Product.toUtf8() + "\nAUTRE=Autre texte\n");
    writeBytes("auteurs.txt", "AUTEUR=" + Author.toUtf8() + "\n");
    ASSERT_EQ(runCli({"--messages-file", "produits.txt", "--named", "--encoding", "utf-8", "--unit", "Produits", "-k",
                      "clé une"})
                  .status,
              0);
    ASSERT_EQ(runCli({"--messages-file", "auteurs.txt", "--named", "--unit", "Auteurs", "-k", "clé deux"}).status, 0);
}

TEST(CheckBinary, SearchesSeveralUnitsInOneRunNamingEachFile)
{
    TemporaryWorkDir dir;
    writeUnits();
    // The Author text in UTF-16LE after two dashes, so it lies at byte 2.
    writeBytes("prog.bin", "--" + images::utf16(Author) + "--");
    const ProcessRun run = runCli({"--check-binary", "prog.bin", "Produits.pas", "Auteurs.pas"});
    // Exit status 3 means some message was found in plain; with several listings every line starts
    // with its listing's name.
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    EXPECT_EQ(run.out, "Produits.pas : Message PRODUIT : absent\n"
                       "Produits.pas : Message AUTRE : absent\n"
                       "Auteurs.pas : Message AUTEUR : TROUVÉ en clair (UTF-16LE) à l'octet 2\n"
                       "1 message(s) en clair sur 3 dans prog.bin.\n");
    expectNoText(run);
}

TEST(CheckBinary, CountsEveryPlaceAndShowsTheFirstFive)
{
    TemporaryWorkDir dir;
    writeUnits();
    QByteArray program;
    for (int i = 0; i < 4; ++i)
        program += "......" + Product.toUtf8() + "......" + images::utf16(Product);
    writeBytes("prog.bin", program);
    const ProcessRun run = runCli({"--check-binary", "prog.bin", "Produits.pas"});
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    // Length of one round: Product has 16 UTF-16 code units and 17 UTF-8 bytes, since à takes two,
    // so step is 12 + 17 + 32 = 61.
    const qint64 step = 12 + Product.toUtf8().size() + 2 * Product.size();
    // Offset of the first UTF-16LE copy, 6 + 17 + 6 = 29; the first five places are then 6, 29,
    // 67, 90 and 128, alternating UTF-8 and UTF-16LE.
    const qint64 wide = 12 + Product.toUtf8().size();
    EXPECT_EQ(run.out, QStringLiteral("Message PRODUIT : TROUVÉ en clair (UTF-8) à l'octet 6 ; 8 fois en tout ; les 5 "
                                      "premiers aux octets 6 (UTF-8), %1 (UTF-16LE), %2 (UTF-8), %3 (UTF-16LE), %4 "
                                      "(UTF-8)\n"
                                      "Message AUTRE : absent\n"
                                      "1 message(s) en clair sur 2 dans prog.bin.\n")
                           .arg(wide)
                           .arg(step + 6)
                           .arg(step + wide)
                           .arg(2 * step + 6));
}

TEST(CheckBinary, NamesTheSectionAndTheResourceOfEveryPlace)
{
    TemporaryWorkDir dir;
    writeUnits();
    using namespace images;
    // An ELF image with a .text of filler bytes, Product in UTF-8 between dashes in .rodata, and
    // fpc.resources holding a version-info resource with Author and a form stream with Product.
    const QByteArray elfImage = elf({{".text", ElfAlloc | ElfExecute, "\xc3\xc3\xc3\xc3"},
                                     {".rodata", ElfAlloc, "--" + Product.toUtf8() + "--"},
                                     {"fpc.resources", ElfAlloc | ElfWrite,
                                      versionInfo(Author) + formStream(Product.toUtf8())}});
    writeBytes("prog", elfImage);
    ProcessRun run = runCli({"--check-binary", "prog", "Produits.pas", "Auteurs.pas"});
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    // The first occurrence of Product is the .rodata one; searching again from one byte past it
    // finds the copy in the form stream.
    const qint64 rodata = elfImage.indexOf(Product.toUtf8());
    const qint64 form = elfImage.indexOf(Product.toUtf8(), rodata + 1);
    // versionInfo stores Author in UTF-16LE, the form reported below.
    const qint64 author = elfImage.indexOf(utf16(Author));
    // Each place is named with its section and kind; a hit in a form or in version info adds a
    // line telling where to move the text; two of the three messages are found.
    EXPECT_EQ(run.out,
              QStringLiteral(
                  "Produits.pas : Message PRODUIT : TROUVÉ en clair (UTF-8) à l'octet %1 ; 2 fois en tout : 1 fois "
                  "dans .rodata (données), 1 fois dans fpc.resources (ressources, fiche) ; aux octets %1 (UTF-8), %2 "
                  "(UTF-8)\n"
                  "Produits.pas : Message PRODUIT : une fiche le garde en clair dans les ressources : laissez la "
                  "propriété vide dans le concepteur de fiches et donnez-lui son texte dans le code (dans FormCreate, "
                  "par exemple), par son nom\n"
                  "Produits.pas : Message AUTRE : absent\n"
                  "Auteurs.pas : Message AUTEUR : TROUVÉ en clair (UTF-16LE) à l'octet %3, dans fpc.resources "
                  "(ressources, Version Info)\n"
                  "Auteurs.pas : Message AUTEUR : les informations de version (Version Info) le gardent en clair "
                  "dans les ressources : laissez ce champ vide dans les options du projet et donnez le texte dans le "
                  "code, par son nom\n"
                  "2 message(s) en clair sur 3 dans prog.\n")
                  .arg(rodata)
                  .arg(form)
                  .arg(author));
    expectNoText(run);

    // The same version-info resource in a PE .rsrc section, so section naming is checked on PE
    // images too.
    const QByteArray peImage = pe({{".text", PeCode, "\xc3\xc3\xc3\xc3"}, {".rsrc", PeReadOnlyData, versionInfo(Author)}});
    writeBytes("prog.exe", peImage);
    run = runCli({"--check-binary", "prog.exe", "Auteurs.pas"});
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Message AUTEUR : TROUVÉ en clair (UTF-16LE) à l'octet %1, dans "
                                                  ".rsrc (ressources, Version Info)\n")
                                       .arg(peImage.indexOf(utf16(Author)))))
        << run.out.toStdString();
}

// However many sections hold a text, its line names five of them.
TEST(CheckBinary, NamesAtMostFiveSectionsOfAText)
{
    TemporaryWorkDir dir;
    writeBytes("textes.txt", Product.toUtf8() + '\n');
    QList<images::Section> sections;
    // Seven sections, .data0 to .data6, each holding the whole Product text in UTF-8.
    for (int i = 0; i < 7; ++i)
        sections.append({".data" + QByteArray::number(i), images::ElfAlloc, Product.toUtf8()});
    const QByteArray image = images::elf(sections);
    writeBytes("prog", image);
    const ProcessRun run = runCli({"--check-binary", "prog", "--texts", "textes.txt"});
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    // Keeps only the first output line, the one for that text.
    const QString line = run.out.section(u'\n', 0, 0);
    EXPECT_TRUE(line.contains(QStringLiteral(" ; 7 fois en tout : 1 fois dans .data0 (données), 1 fois dans .data1 "
                                             "(données), 1 fois dans .data2 (données), 1 fois dans .data3 (données), "
                                             "1 fois dans .data4 (données), et dans 2 autre(s) section(s) ; les 5 "
                                             "premiers aux octets ")))
        << line.toStdString();
}

TEST(CheckBinary, SearchesTextsOfAFileNamingThemByTheirLine)
{
    TemporaryWorkDir dir;
    const QByteArray texts = Author.toUtf8() + "\r\n\r\n" + Product.toUtf8() + "\r\nJamais vu\r\n";
    writeBytes("textes.txt", texts);
    writeBytes("prog.bin", "--" + images::utf16(Author) + "--");
    // No listing and no CODE.DTA: the texts alone are searched.
    ProcessRun run = runCli({"--check-binary", "prog.bin", "--texts", "textes.txt"});
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    EXPECT_EQ(run.out, "Texte de la ligne 1 de textes.txt : TROUVÉ en clair (UTF-16LE) à l'octet 2\n"
                       "Texte de la ligne 3 de textes.txt : absent\n"
                       "Texte de la ligne 4 de textes.txt : absent\n"
                       "1 message(s) en clair sur 3 dans prog.bin.\n");
    expectNoText(run);

    // "-" reads the same texts from standard input, and the lines then name it instead of a file.
    run = runCli({"--check-binary", "prog.bin", "--texts", "-"}, input(texts));
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("Texte de la ligne 1 de l'entrée standard : TROUVÉ")) << run.out.toStdString();
}

// One refused argument list for --check-binary, labelled for NameFromWhat, with the error text
// that follows the program's prefix.
struct Refusal
{
    const char *what;
    QStringList arguments;
    QString error;
};

class CheckBinaryRefuses : public testing::TestWithParam<Refusal>
{
};

// All the setup any case needs is made first, so the cases differ only in their arguments; status
// 2, the exact error and an empty standard output show the run stopped before searching.
TEST_P(CheckBinaryRefuses, WithStatusTwoAndTheFileNamed)
{
    TemporaryWorkDir dir;
    writeUnits();
    writeBytes("textes.txt", "Bon\nPozs\xe1r\n");
    writeBytes("prog.bin", "--" + images::utf16(Author) + "--");
    // ansi.dta is a strings listing in the default form; octets.dta, written with unicode,
    // declares byte arrays.
    ASSERT_EQ(runCli({"-k", "A", "-o", "ansi.dta", "Bonjour"}).status, 0);
    ASSERT_EQ(runCli({"-k", "A", "--encoding", "unicode", "-o", "octets.dta", "Bonjour"}).status, 0);
    // Standard input gets a line, so the case reading it twice fails on that rule alone.
    const ProcessRun run = runCli(QStringList{"--check-binary", "prog.bin"} + GetParam().arguments, input("x\n"));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ombrelis-cli: " + GetParam().error + '\n');
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    CheckBinary, CheckBinaryRefuses,
    testing::Values(
        Refusal{"a unit's form given wrongly",
                {"Auteurs.pas", "Produits.pas", "--encoding", "utf-8"},
                "--encoding utf-8 ne convient pas à Auteurs.pas, dont le decode est celui de --encoding windows-1252"},
        Refusal{"strings given as byte arrays",
                {"ansi.dta", "--encoding", "unicode"},
                "--encoding unicode ne convient pas à ansi.dta, qui déclare des chaînes ; cherchez-la sans --encoding"},
        Refusal{"byte arrays given as strings",
                {"octets.dta", "--encoding", "windows-1252"},
                "--encoding windows-1252 ne convient pas à octets.dta, qui déclare des tableaux d'octets ; "
                "cherchez-la sans --encoding"},
        Refusal{"a line of texts that is not utf-8",
                {"--texts", "textes.txt"},
                "textes.txt, ligne 2 : ce n'est pas de l'UTF-8 valide"},
        Refusal{"standard input read twice",
                {"-", "--texts", "-"},
                "--check-binary : une seule liste, ou --texts, peut lire l'entrée standard"}),
    NameFromWhat());

TEST(CheckBinary, TakesTextsOnlyWithCheckBinary)
{
    TemporaryWorkDir dir;
    const ProcessRun run = runCli({"--verify", "--texts", "textes.txt"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ombrelis-cli: --texts ne va qu'avec --check-binary\n");
}

// A listing of strings is searched in both readings whatever --encoding
// says: the text is found, and a text that is not of the form given is
// told.
TEST(CheckBinary, AFormGivenWronglyNeverGivesAnAllClear)
{
    TemporaryWorkDir dir;
    // The same Author text written as a Windows-1252 strings listing and as a UTF-8 one, under the
    // same key.
    ASSERT_EQ(runCli({"-k", "clé", "-o", "ansi.dta", Author}).status, 0);
    ASSERT_EQ(runCli({"-k", "clé", "--encoding", "utf-8", "-o", "utf8.dta", Author}).status, 0);
    writeBytes("prog.bin", "--" + images::utf16(Author) + "--");
    // Reading the Windows-1252 listing as UTF-8 fails and is told, yet the other reading is still
    // searched and finds the text, so the run exits 3 and the summary names the unreadable
    // constant.
    ProcessRun run = runCli({"--check-binary", "prog.bin", "ansi.dta", "--encoding", "utf-8"});
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    EXPECT_EQ(run.out, "Message 1 : sa constante ne se déchiffre pas en un texte de sa forme : ce n'est pas de "
                       "l'UTF-8 valide ; la clé de la liste a-t-elle changé, ou --encoding ne dit-il pas sa forme ?\n"
                       "Message 1 : TROUVÉ en clair (UTF-16LE) à l'octet 2\n"
                       "1 message(s) en clair sur 1 dans prog.bin, mais 1 constante(s) ne se déchiffre(nt) pas en "
                       "un texte de sa forme : refaites la liste ou vérifiez-la avec --verify.\n");
    // The UTF-8 listing read as Windows-1252 raises no warning here, and the text is still found.
    run = runCli({"--check-binary", "prog.bin", "utf8.dta", "--encoding", "windows-1252"});
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    EXPECT_EQ(run.out, "Message 1 : TROUVÉ en clair (UTF-16LE) à l'octet 2\n1 message(s) en clair sur 1 dans prog.bin.\n");
}

// A key edited in a listing without its comments: its constants decipher
// to bytes that are no text, which a build must not take for an all-clear.
TEST(CheckBinary, AConstantThatDeciphersToNoTextFailsTheRun)
{
    TemporaryWorkDir dir;
    // A hand-made listing with key 'x' whose one constant does not decipher under that key to a
    // text of its form.
    writeBytes("CODE.DTA", "CONST\r\n   cle = 'x';\r\n    _mess1 = #131#176#175#171#176#182#179;\r\n");
    // The program holds nothing of interest; the run must still fail because of the constant.
    writeBytes("prog.bin", "Bonjour");
    const ProcessRun run = runCli({"--check-binary", "prog.bin"});
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    // The message is not searched, yet the run exits 3 rather than 0.
    EXPECT_EQ(run.out, "Message 1 : sa constante ne se déchiffre pas en un texte de sa forme : il contient un caractère "
                       "de contrôle (U+000B) en Windows-1252 ; la clé de la liste a-t-elle changé ?\n"
                       "Message 1 : non cherché\n"
                       "Pas de message trouvé en clair dans prog.bin, mais 1 constante(s) ne se déchiffre(nt) pas en "
                       "un texte de sa forme : refaites la liste ou vérifiez-la avec --verify.\n");
}

// A unit's decode says its form itself: a matching --encoding cannot be
// why its constants decipher to no text, and is not blamed.
TEST(CheckBinary, AUnitsFormIsNotBlamedOnEncoding)
{
    TemporaryWorkDir dir;
    // A Windows-1252 unit, whose key line holds é as #233.
    ASSERT_EQ(runCli({"-k", "clé", "--unit", "Secrets", "--encoding", "windows-1252", Author}).status, 0);
    const QByteArray unit = readBytes("Secrets.pas");
    // Guards the replacement below, which would otherwise change nothing.
    ASSERT_TRUE(unit.contains("cle = 'cl'#233;"));
    // The key becomes 'x', so every constant deciphers to other bytes.
    writeBytes("Secrets.pas", QByteArray(unit).replace("cle = 'cl'#233;", "cle = 'x';"));
    writeBytes("prog.bin", "Bonjour");
    const ProcessRun run = runCli({"--check-binary", "prog.bin", "Secrets.pas", "--encoding", "windows-1252"});
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    // The changed key is suggested, while --encoding, which matches the unit's decode, is not
    // blamed.
    EXPECT_TRUE(run.out.contains("la clé de la liste a-t-elle changé ?\n")) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains("--encoding ne dit-il pas")) << run.out.toStdString();
}

} // namespace
