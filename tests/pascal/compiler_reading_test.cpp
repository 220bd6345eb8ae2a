// Listings the compiler reads otherwise than they look, and layouts it reads
// as they look: each is included in a program compiled by the real Free
// Pascal compiler, and what fpc makes of it (its error, or the bytes
// decode() gives) stands beside what the listing reader and --verify say.
// A listing that does not decode as its comment says must not conform.
#include "base/failure.h"
#include "core/code_unit.h"
#include "core/decoder_text.h"
#include "core/listing_parser.h"
#include "core/listing_verifier.h"
#include "core/text_encoding.h"
#include "support/process_run.h"
#include "support/qt_printers.h"
#include "support/slot_listing.h"
#include "support/temporary_work_dir.h"
#include "support/test_names.h"

#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

using ombrelis::ListingForm;
using ombrelis::TextEncoding;

namespace {

using ::PrintTo;

bool fpcFound()
{
    return QFileInfo(FPC_EXECUTABLE).isExecutable();
}

constexpr const char *NoFpc = "the Free Pascal compiler fpc was not found when configuring (package fp-compiler)";

QByteArray decoderSource(ListingForm strings)
{
    return ombrelis::DecoderLines(strings).join(u'\n').toLatin1() + '\n';
}

// Prints the bytes a string holds in hexadecimal: the text itself for
// 8-bit strings, its UTF-8 for 16-bit ones.
const QByteArray showProcedure = "procedure show(const s: RawByteString);\n"
                                 "const digits = '0123456789ABCDEF';\n"
                                 "var k: integer;\n"
                                 "begin\n"
                                 "  for k := 1 to Length(s) do\n"
                                 "    write(digits[Ord(s[k]) shr 4 + 1], digits[Ord(s[k]) and 15 + 1]);\n"
                                 "  writeln;\n"
                                 "end;\n";

QByteArray showCall(const QByteArray &constant)
{
    return "  show({$IFDEF UNICODE}UTF8Encode{$ENDIF}(decode(cle, " + constant + ")));\n";
}

// What fpc makes of a program: "fpc : " and its first error, or
// "programme : " and what the program prints.
QString compiledReading(const QString &source, const QStringList &fpcArguments)
{
    ProcessOptions options;
    options.guardMilliseconds = 120000;
    const ProcessRun fpc = runProcess(FPC_EXECUTABLE, fpcArguments + QStringList{"-vew", source}, options);
    if (fpc.status != 0) {
        for (const QString &line : fpc.out.split(u'\n')) {
            for (const QString &kind : {QStringLiteral("Error: "), QStringLiteral("Fatal: ")}) {
                if (const qsizetype at = line.indexOf(kind); at >= 0)
                    return QStringLiteral("fpc : ") + line.mid(at + kind.size()).trimmed();
            }
        }
        return QStringLiteral("fpc : ") + fpc.out + fpc.err;
    }
    const QFileInfo file(source);
    const ProcessRun program = runProcess(file.absolutePath() + '/' + file.completeBaseName(), {});
    return QStringLiteral("programme : ") + program.out.trimmed();
}

// What the reader says of a listing: the refusal with its line, or the
// report of --verify.
QString readerVerdict(const QByteArray &listing, std::optional<TextEncoding> encoding)
{
    try {
        return ombrelis::verifyListing(ombrelis::parseListing(listing), encoding).report().join(u'\n');
    } catch (const ombrelis::Failure &failure) {
        return QStringLiteral("ligne %1 : %2").arg(failure.line()).arg(failure.message());
    }
}

// The hexadecimal of a constant's comment as the file's text, in UTF-8:
// what a program that decodes it as the comment says prints in a mode
// whose strings it shows as UTF-8.
QString commentHex(const QByteArray &listing, const QByteArray &constant)
{
    try {
        const ombrelis::ParsedListing parsed = ombrelis::parseListing(listing);
        const ombrelis::TextEncoding file = parsed.byteOrderMark ? TextEncoding::Utf8
                                                                 : ombrelis::likelyEncoding(listing);
        for (const ombrelis::ParsedEntry &entry : parsed.entries) {
            if (entry.comment && "_" + entry.name == constant)
                return QString::fromLatin1(ombrelis::decodeText(*entry.comment, file).toUtf8().toHex().toUpper());
        }
    } catch (const ombrelis::Failure &) {
    }
    return {};
}

// The compiler is the oracle: where the program runs, it prints the
// constant's comment when the reader says that message conforms; in a mode
// of 16-bit strings, which every form's decode() serves, only then.
void expectTheVerdictFollowsTheProgram(const QString &fpcReads, const QString &verdict, const QByteArray &listing,
                                       const QByteArray &constant, bool onlyThen)
{
    const QString printed = QStringLiteral("programme : ");
    if (!fpcReads.startsWith(printed))
        return;
    const QString conformLine = ombrelis::messageLabel(constant.mid(1)) + QStringLiteral(" : conforme");
    const bool conforms = verdict.split(u'\n').contains(conformLine);
    const bool printsTheComment = fpcReads.mid(printed.size()) == commentHex(listing, constant);
    if (conforms || onlyThen) {
        EXPECT_EQ(conforms, printsTheComment) << fpcReads.toStdString();
    }
}

struct Fixture
{
    const char *what;
    QByteArray listing;               // CODE.DTA, included as it is
    ListingForm strings;           // the decode() the program holds
    QStringList fpcArguments;
    QString fpcReads;                 // what compiledReading() starts with
    QString verdict;                  // what readerVerdict() says
    std::optional<TextEncoding> encoding = std::nullopt;
    QByteArray programHead = {};      // before the listing
    QByteArray constant = "_mess1";   // the constant the program decodes
};

class CompilerReading : public testing::TestWithParam<Fixture>
{
};

TEST_P(CompilerReading, TheReaderSaysWhatTheCompilerDoes)
{
    if (!fpcFound())
        GTEST_SKIP() << NoFpc;
    const Fixture &c = GetParam();
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", c.listing);
    writeBytes("reading.pas", "program reading;\n" + c.programHead + "{$I CODE.DTA}\n" + decoderSource(c.strings)
                                  + showProcedure + "begin\n" + showCall(c.constant) + "end.\n");
    const QString fpcReads = compiledReading(dir.filePath("reading.pas"), c.fpcArguments);
    EXPECT_TRUE(fpcReads.startsWith(c.fpcReads)) << fpcReads.toStdString();
    const QString verdict = readerVerdict(c.listing, c.encoding);
    EXPECT_EQ(verdict, c.verdict);
    // 16-bit strings are shown as their UTF-8.
    if (c.fpcArguments.contains("-Mdelphiunicode"))
        expectTheVerdictFollowsTheProgram(fpcReads, verdict, c.listing, c.constant, true);
}

// Under key "A" each enciphered byte is the plain byte plus 65: "ab" is
// #162#163, whose bytes are 6162 again once decoded.
const QByteArray headA = "CONST\r\n   cle = 'A';\r\n";
const QByteArray byteArrayHeadA = "CONST\r\n   cle : array[0..0] of Byte = (65);\r\n";
const QByteArray longName = "_" + QByteArray(127, 'm');
const QString conformsOne = QStringLiteral("Message 1 : conforme\n1 message(s) conforme(s) sur 1.");

const QString noneOfOne = QStringLiteral("0 message(s) conforme(s) sur 1.");

QString readOtherwise(int message, const char *file, const char *form)
{
    return QStringLiteral("Message %1 : son commentaire, lu en %2 comme le fichier, n'est pas le texte que decode "
                          "rend en %3 : la liste n'est pas de cette forme\n")
        .arg(message)
        .arg(QLatin1String(file), QLatin1String(form));
}

// "Vidéo" in UTF-8, its comment and its constant alike.
const QByteArray videoUtf8 = headA + "  // mess1 = 'Vid\xc3\xa9o'\r\n    _mess1 = #151#170#165#4#234#176;\r\n";
const QByteArray twoEncodings = headA + "  // mess1 = '\xc3\xa9t\xc3\xa9'\r\n    _mess1 = #4#234#181#4#234;\r\n"
                                        "  // mess2 = '\xc3\xa9t\xc3\xa9'\r\n    _mess2 = #42#181#42;\r\n";

const QString unicodeCharacterRead = QStringLiteral(
    " : un caractère écrit avec plus de trois chiffres (deux en hexadécimal) est lu par le compilateur comme un "
    "caractère Unicode, et toute la chaîne avec lui, non comme un octet");
const QString byteOrderMarkRead = QStringLiteral(
    "Fichier : il commence par une marque d'ordre des octets UTF-8 (BOM), avec laquelle Free Pascal refuse de "
    "l'inclure ({$I}) dans une source qui n'est pas en UTF-8 ; enregistrez-le sans\n");
const QString illegalByte = QStringLiteral(
    " hors d'une chaîne et d'un commentaire : le compilateur s'arrête sur ce caractère, qu'il ne lit pas");

INSTANTIATE_TEST_SUITE_P(
    PascalReading, CompilerReading,
    testing::Values(
        // -FcUTF8 stores #0162 as the two bytes of U+00A2, and the #163
        // beside it with it.
        Fixture{"character constant of four digits in utf-8",
                headA + "  // mess1 = 'ab'\r\n    _mess1 = #0162#163;\r\n",
                ListingForm::Utf8Strings, {"-Mobjfpc", "-Sh", "-FcUTF8"}, "programme : 81618162",
                "ligne 4 : la constante _mess1 écrit « #0162 »" + unicodeCharacterRead, TextEncoding::Utf8},
        Fixture{"hexadecimal character constant of four digits in utf-8",
                headA + "  // mess1 = 'ab'\r\n    _mess1 = #$00A2#163;\r\n", ListingForm::Utf8Strings,
                {"-Mobjfpc", "-Sh", "-FcUTF8"}, "programme : 81618162",
                "ligne 4 : la constante _mess1 écrit « #$00A2 »" + unicodeCharacterRead, TextEncoding::Utf8},
        // Once the program has read text in its own code page, here through
        // a unit, Free Pascal stops at the byte order mark.
        Fixture{"byte order mark in the default mode",
                "\xef\xbb\xbf" + headA + "  // mess1 = 'ab'\r\n    _mess1 = #162#163;\r\n", ListingForm::Windows1252Strings,
                {}, "fpc : It is not possible to include a file that starts with an UTF-8 BOM",
                byteOrderMarkRead + conformsOne, std::nullopt, "uses sysutils;\n"},
        Fixture{"byte order mark in delphi mode",
                "\xef\xbb\xbf" + headA + "  // mess1 = 'ab'\r\n    _mess1 = #162#163;\r\n", ListingForm::Utf8Strings,
                {"-Mdelphi"}, "fpc : It is not possible to include a file that starts with an UTF-8 BOM",
                byteOrderMarkRead + conformsOne, TextEncoding::Utf8, "uses sysutils;\n"},
        // Blanks to a reader of Latin-1 or Unicode text.
        Fixture{"no-break space beside a byte value",
                byteArrayHeadA + "  // mess1 = 'ab'\r\n    _mess1 : array[0..1] of Byte = (162, 163\xa0);\r\n",
                ListingForm::Utf8ByteArrays, {}, "fpc : illegal character", "ligne 4 : octet 160" + illegalByte},
        Fixture{"next line byte beside a byte value",
                byteArrayHeadA + "  // mess1 = 'ab'\r\n    _mess1 : array[0..1] of Byte = (\x85" "162, 163);\r\n",
                ListingForm::Utf8ByteArrays, {"-Mdelphiunicode"}, "fpc : illegal character",
                "ligne 4 : octet 133" + illegalByte},
        // Free Pascal 3.2 declares the name, then does not find it.
        Fixture{"name of 128 characters",
                headA + "  // " + longName.mid(1) + " = 'ab'\r\n    " + longName + " = #162#163;\r\n",
                ListingForm::Windows1252Strings, {}, "fpc : Identifier not found",
                "ligne 4 : le nom " + QString::fromLatin1(longName) + " a 128 caractères : le compilateur ne retrouve "
                                                                        "pas un nom de plus de 127 caractères",
                std::nullopt, {}, longName},
        Fixture{"name of 127 characters",
                headA + "  // " + longName.mid(2) + " = 'ab'\r\n    " + longName.left(127) + " = #162#163;\r\n",
                ListingForm::Windows1252Strings, {}, "programme : 6162",
                "Message " + QString::fromLatin1(longName.mid(2)) + " : conforme\n1 message(s) conforme(s) sur 1.",
                std::nullopt, {}, longName.left(127)},
        // The 16-bit decode rebuilds its text with UTF8ToString, which
        // gives "?" for U+FFFE and U+FFFF.
        Fixture{"noncharacters in a 16-bit message",
                "CONST\r\n   cle : array[0..0] of Byte = (0);\r\n  // mess1 = '\xef\xbf\xbe\xef\xbf\xbfx'\r\n"
                "    _mess1 : array[0..6] of Byte = (239, 191, 190, 239, 191, 191, 120);\r\n",
                ListingForm::Utf8ByteArrays, {"-Mdelphiunicode"}, "programme : 3F3F78",
                "Message 1 : déchiffrée, elle contient U+FFFE, un non-caractère d'Unicode, que decode ne rend pas tel "
                "quel\n0 message(s) conforme(s) sur 1."},
        // Read whatever the lines: declarations side by side or over
        // several lines, a comment over several lines.
        Fixture{"declarations laid out as Pascal allows",
                "CONST cle = 'A'; { la clé,\r\n sur deux lignes }\r\n  // mess1 = 'ab'\r\n  // mess2 = 'a'\r\n"
                "_mess2 = #162; _mess1 =\r\n #162#163;\r\n",
                ListingForm::Windows1252Strings, {"-Mdelphi"}, "programme : 6162",
                "Message 1 : conforme\nMessage 2 : conforme\n2 message(s) conforme(s) sur 2."},
        Fixture{"byte array over several lines with comments",
                byteArrayHeadA + "  // mess1 = 'ab'\r\n    _mess1 : array [ 0 .. 1 ] of Byte = ( { a }\r\n 162,\r\n"
                                 " (* b *) 163 ) ;\r\n",
                ListingForm::Utf8ByteArrays, {"-Mdelphiunicode"}, "programme : 6162", conformsOne},
        // Each comment is read in the file's encoding: the same bytes are
        // another text in another form, whose decode() gives that text.
        Fixture{"utf-8 listing decoded as windows-1252", videoUtf8, ListingForm::Windows1252Strings, {"-Mdelphiunicode"},
                "programme : 566964C383C2A96F", readOtherwise(1, "UTF-8", "Windows-1252") + noneOfOne,
                TextEncoding::Windows1252},
        Fixture{"utf-8 listing decoded as utf-8", videoUtf8, ListingForm::Utf8Strings, {"-Mdelphiunicode"},
                "programme : 566964C3A96F", conformsOne, TextEncoding::Utf8},
        // One comment, "été" in UTF-8, above a constant of its UTF-8 and one
        // of its Windows-1252: no decode() gives both.
        Fixture{"two encodings in one listing decoded as windows-1252", twoEncodings, ListingForm::Windows1252Strings,
                {"-Mdelphiunicode"}, "programme : C383C2A974C383C2A9",
                readOtherwise(1, "UTF-8", "Windows-1252") + "Message 2 : conforme\n1 message(s) conforme(s) sur 2.",
                TextEncoding::Windows1252},
        Fixture{"two encodings in one listing decoded as utf-8", twoEncodings, ListingForm::Utf8Strings,
                {"-Mdelphiunicode"}, "programme : 3F743F",
                "Message 1 : conforme\nMessage 2 : déchiffrée, ce n'est pas du texte UTF-8, que le programme attend\n"
                "1 message(s) conforme(s) sur 2.",
                TextEncoding::Utf8, {}, "_mess2"}),
    NameFromWhat());

// The modes the compile matrix builds in, and Turbo Pascal's.
struct Mode
{
    const char *name;
    QStringList fpcArguments;
};

const QList<Mode> matrixModes = {{"default", {}},
                                 {"objfpc", {"-Mobjfpc", "-Sh"}},
                                 {"objfpc utf8 source", {"-Mobjfpc", "-Sh", "-FcUTF8"}},
                                 {"delphi", {"-Mdelphi"}},
                                 {"tp", {"-Mtp"}},
                                 {"delphiunicode", {"-Mdelphiunicode"}}};

// A listing compiled in every mode: what fpc makes of it, the same in all
// but those named, beside what the reader says once.
struct EveryMode
{
    const char *what;
    QByteArray listing;
    ListingForm strings;
    QString fpcReads;
    QMap<QString, QString> otherwise; // by mode name
    QString verdict;
    std::optional<TextEncoding> encoding = std::nullopt;
};

class CompilerReadingInEveryMode : public testing::TestWithParam<EveryMode>
{
};

TEST_P(CompilerReadingInEveryMode, TheReaderTakesWhatTheCompilerTakes)
{
    if (!fpcFound())
        GTEST_SKIP() << NoFpc;
    const EveryMode &c = GetParam();
    const QString verdict = readerVerdict(c.listing, c.encoding);
    EXPECT_EQ(verdict, c.verdict);
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", c.listing);
    writeBytes("reading.pas", "program reading;\n{$I CODE.DTA}\n" + decoderSource(c.strings) + showProcedure
                                  + "begin\n" + showCall("_mess1") + "end.\n");
    for (const Mode &mode : matrixModes) {
        SCOPED_TRACE(mode.name);
        const QString fpcReads = compiledReading(dir.filePath("reading.pas"), mode.fpcArguments);
        EXPECT_TRUE(fpcReads.startsWith(c.otherwise.value(mode.name, c.fpcReads))) << fpcReads.toStdString();
        // 16-bit strings are shown as their UTF-8; 8-bit ones hold the
        // bytes of the form's texts, which are UTF-8 but in Windows-1252.
        const bool unicode = QString(mode.name) == "delphiunicode";
        if (unicode || c.strings != ListingForm::Windows1252Strings)
            expectTheVerdictFollowsTheProgram(fpcReads, verdict, c.listing, "_mess1", unicode);
    }
}

const QByteArray messageAb = "  // mess1 = 'ab'\r\n    _mess1 = #162#163;\r\n";
const QString nestedComment = QStringLiteral("un commentaire ouvert dans un autre n'est pas lu");

INSTANTIATE_TEST_SUITE_P(
    PascalReading, CompilerReadingInEveryMode,
    testing::Values(
        // Older listings may end so; the window's ReCharger reads them.
        EveryMode{"listing ending in a zero byte", headA + messageAb + '\0', ListingForm::Windows1252Strings,
                  "programme : 6162", {}, conformsOne},
        EveryMode{"listing ending in an end-of-file mark", headA + messageAb + "\x1a", ListingForm::Windows1252Strings,
                  "programme : 6162", {}, conformsOne},
        EveryMode{"zero bytes as blanks",
                  QByteArray("CONST\0\r\n   cle = 'A';\r\n \0 // mess1 = 'ab'\r\n\0    _mess1 =\0#162#163\0;\r\n",
                             69),
                  ListingForm::Windows1252Strings, "programme : 6162", {}, conformsOne},
        // After a name the compiler skips the byte after the zero: here the "=".
        EveryMode{"zero byte right after a name",
                  QByteArray("CONST\r\n   cle = 'A';\r\n  // mess1 = 'ab'\r\n    _mess1\0= #162#163;\r\n", 65),
                  ListingForm::Windows1252Strings, "fpc : Syntax error", {},
                  "ligne 4 : octet 0 juste après un nom : le compilateur saute l'octet qui le suit"},
        EveryMode{"brace in a parenthesis comment", headA + "  (* { *)\r\n" + messageAb,
                  ListingForm::Windows1252Strings, "programme : 6162", {}, conformsOne},
        EveryMode{"parenthesis in a brace comment", headA + "  { (* }\r\n" + messageAb,
                  ListingForm::Windows1252Strings, "programme : 6162", {}, conformsOne},
        // The default and objfpc modes nest it, the others end the comment
        // at the first "}": no reading holds for all.
        EveryMode{"brace in a brace comment", headA + "  { { } }\r\n" + messageAb, ListingForm::Windows1252Strings,
                  "fpc : illegal character",
                  {{"default", "programme : 6162"},
                   {"objfpc", "programme : 6162"},
                   {"objfpc utf8 source", "programme : 6162"}},
                  "ligne 3 : " + nestedComment},
        EveryMode{"parenthesis in a parenthesis comment", headA + "  (* (* *) *)\r\n" + messageAb,
                  ListingForm::Windows1252Strings, "fpc : ",
                  {{"default", "programme : 6162"},
                   {"objfpc", "programme : 6162"},
                   {"objfpc utf8 source", "programme : 6162"}},
                  "ligne 3 : " + nestedComment},
        // Turbo Pascal has no escaped names.
        EveryMode{"escaped names", "CONST\r\n   &cle = 'A';\r\n  // mess1 = 'ab'\r\n    &_mess1 = #162#163;\r\n",
                  ListingForm::Windows1252Strings, "programme : 6162", {{"tp", "fpc : illegal character"}}, conformsOne},
        EveryMode{"message comment after a comment", headA + "  {1} // mess1 = 'ab'\r\n    _mess1 = #162#163;\r\n",
                  ListingForm::Windows1252Strings, "programme : 6162", {}, conformsOne},
        EveryMode{"message comment after a comment says another text",
                  headA + "  {1} // mess1 = 'ac'\r\n    _mess1 = #162#163;\r\n", ListingForm::Windows1252Strings,
                  "programme : 6162", {},
                  "Message 1 : diffère au caractère 2 (commentaire : « c », constante décodée : « b »)\n" + noneOfOne},
        // Only U+FFFE and U+FFFF are lost on the way to 16-bit strings.
        EveryMode{"noncharacter U+FDD0 in utf-8",
                  "CONST\r\n   cle = #0;\r\n  // mess1 = '\xef\xb7\x90'\r\n    _mess1 = #239#183#144;\r\n",
                  ListingForm::Utf8Strings, "programme : EFB790", {}, conformsOne, TextEncoding::Utf8},
        EveryMode{"noncharacter U+FDD0 in byte arrays",
                  "CONST\r\n   cle : array[0..0] of Byte = (0);\r\n  // mess1 = '\xef\xb7\x90'\r\n"
                  "    _mess1 : array[0..2] of Byte = (239, 183, 144);\r\n",
                  ListingForm::Utf8ByteArrays, "programme : EFB790", {}, conformsOne},
        EveryMode{"noncharacter U+FFFF in utf-8",
                  "CONST\r\n   cle = #0;\r\n  // mess1 = '\xef\xbf\xbf'\r\n    _mess1 = #239#191#191;\r\n",
                  ListingForm::Utf8Strings, "programme : EFBFBF", {{"delphiunicode", "programme : 3F"}},
                  "Message 1 : déchiffrée, elle contient U+FFFF, un non-caractère d'Unicode, que decode ne rend pas "
                  "tel quel\n" + noneOfOne,
                  TextEncoding::Utf8}),
    NameFromWhat());

// Older listings may end in a zero byte, which the compiler reads as a
// blank: --check-binary reads such a listing and checks the program built
// from it, here one that also holds its message in plain.
TEST(CheckBinary, ChecksAProgramBuiltFromAListingEndingInAZeroByte)
{
    if (!fpcFound())
        GTEST_SKIP() << NoFpc;
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", headA + "  // mess1 = 'Bonjour'\r\n    _mess1 = #131#176#175#171#176#182#179;\r\n" + '\0');
    writeBytes("reading.pas", "program reading;\n{$I CODE.DTA}\n" + decoderSource(ListingForm::Windows1252Strings)
                                  + showProcedure + "begin\n" + showCall("_mess1") + "  writeln('Bonjour');\nend.\n");
    EXPECT_EQ(compiledReading(dir.filePath("reading.pas"), {"-Mobjfpc", "-Sh"}),
              "programme : 426F6E6A6F7572\nBonjour");
    const ProcessRun check = runCli({"--check-binary", "reading", "CODE.DTA"});
    EXPECT_EQ(check.status, 3) << check.err.toStdString();
    EXPECT_TRUE(check.out.startsWith("Message 1 : TROUVÉ en clair")) << check.out.toStdString();
}

// A unit as codeUnit() writes it compiles and decodes, and reads back with
// its name and the strings of its decode().
TEST(UnitReading, EveryUnitCompilesAndReadsBackWithItsNameAndStrings)
{
    if (!fpcFound())
        GTEST_SKIP() << NoFpc;
    for (const ListingForm strings : ombrelis::AllListingForms) {
        SCOPED_TRACE(ombrelis::listingFormName(strings).toStdString());
        TemporaryWorkDir dir;
        const QByteArray unit = ombrelis::codeUnit(slotInput("A", {"ab"}, strings), "Secrets");
        writeBytes("secrets.pas", unit);
        writeBytes("reading.pas", "program reading;\nuses Secrets;\n" + showProcedure + "begin\n" + showCall("_mess1")
                                      + "end.\n");
        const QStringList mode = strings == ListingForm::Utf8ByteArrays ? QStringList{"-Mdelphiunicode"}
                                                                    : QStringList{"-Mobjfpc", "-Sh"};
        EXPECT_EQ(compiledReading(dir.filePath("reading.pas"), mode), "programme : 6162");
        const ombrelis::ParsedListing parsed = ombrelis::parseListing(unit);
        EXPECT_EQ(parsed.unitName, "Secrets");
        EXPECT_EQ(parsed.unitStrings, strings);
    }
}

// A unit is compiled on its own: saved with a byte order mark, it is read
// as UTF-8, and conforms, where an included listing does not.
TEST(UnitReading, AUnitSavedWithAByteOrderMarkCompilesAndConforms)
{
    if (!fpcFound())
        GTEST_SKIP() << NoFpc;
    TemporaryWorkDir dir;
    const QByteArray unit = "\xef\xbb\xbf" + ombrelis::codeUnit(slotInput("A", {"ab"}, ListingForm::Utf8Strings), "Secrets");
    writeBytes("secrets.pas", unit);
    writeBytes("reading.pas", "program reading;\nuses sysutils, Secrets;\n" + showProcedure + "begin\n"
                                  + showCall("_mess1") + "end.\n");
    EXPECT_EQ(compiledReading(dir.filePath("reading.pas"), {"-Mdelphi"}), "programme : 6162");
    EXPECT_EQ(readerVerdict(unit, std::nullopt), "Message 1 : conforme\n1 message(s) conforme(s) sur 1.");
}

} // namespace
