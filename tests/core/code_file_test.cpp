#include "core/code_file.h"
#include "core/failure.h"
#include "support/failure_of.h"
#include "support/golden_example.h"
#include "support/qt_printers.h"
#include "support/temporary_work_dir.h"
#include "support/test_names.h"

#include <QDir>

#include <gtest/gtest.h>

using ombrelis::ReadCodeFile;
using ombrelis::TextEncoding;
using ombrelis::WriteCodeFile;

namespace {

using ::PrintTo;

TEST(WriteCodeFile, WritesTheGoldenExample)
{
    TemporaryWorkDir dir;
    EXPECT_EQ(WriteCodeFile(golden::cle, {golden::message}), golden::listing);
    EXPECT_EQ(readBytes("CODE.DTA"), golden::listing);
}

TEST(WriteCodeFile, WritesTheSlotsThatHoldAMessageUnderTheirOwnNumbers)
{
    TemporaryWorkDir dir;
    // Key "A": offset 0, so each enciphered byte is the message byte plus 65.
    WriteCodeFile("A", {"", "ab", "", "", QStringLiteral("l'é")});
    EXPECT_EQ(readBytes("CODE.DTA"),
              QByteArray("CONST\r\n"
                         "   cle = 'A';\r\n"
                         "  // mess2 = 'ab'\r\n"
                         "    _mess2 = #162#163;\r\n"
                         "  // mess5 = 'l'\xe9'\r\n"
                         "    _mess5 = #173'h*';\r\n"));
}

TEST(WriteCodeFile, EscapesTheKeyAndTheEncipheredBytesButNotTheComment)
{
    TemporaryWorkDir dir;
    // Under this key the message enciphers to the bytes 10, 0, 13, 39 and 127.
    WriteCodeFile(QStringLiteral("A\t'"), {QStringLiteral("\u00c8\u00f6\u00e5\u00e5u")});
    EXPECT_EQ(readBytes("CODE.DTA"),
              QByteArray("CONST\r\n"
                         "   cle = 'A'#9'''';\r\n"
                         "  // mess1 = '\xc8\xf6\xe5\xe5u'\r\n"
                         "    _mess1 = #10#0#13''''#127;\r\n"));
}

TEST(WriteCodeFile, WritesUtf8ListingsInUtf8WithTheSameAsciiConstants)
{
    TemporaryWorkDir dir;
    // "é" is C3 A9 in UTF-8; under key "A" (65) they become 4 and 234.
    WriteCodeFile("A", {QStringLiteral("é")}, ombrelis::CodeFileName, ombrelis::ProgramStrings::Utf8);
    EXPECT_EQ(readBytes("CODE.DTA"), QByteArray("CONST\r\n   cle = 'A';\r\n  // mess1 = '\xc3\xa9'\r\n"
                                                "    _mess1 = #4#234;\r\n"));
}

TEST(WriteCodeFile, WithAllMessagesEmptyHoldsOnlyTheKey)
{
    TemporaryWorkDir dir;
    WriteCodeFile("cle", {"", "", "", "", ""});
    EXPECT_EQ(readBytes("CODE.DTA"), QByteArray("CONST\r\n   cle = 'cle';\r\n"));
}

TEST(WriteCodeFile, ReplacesThePreviousListingAndLeavesNoTemporaryFile)
{
    TemporaryWorkDir dir;
    WriteCodeFile("A", {"premier", "deuxieme"});
    WriteCodeFile("A", {"", "", "z"});
    EXPECT_EQ(readBytes("CODE.DTA"), QByteArray("CONST\r\n   cle = 'A';\r\n"
                                                "  // mess3 = 'z'\r\n    _mess3 = #187;\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"CODE.DTA"});
}

TEST(WriteCodeFile, RefusedInputWritesNothing)
{
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", "previous");
    EXPECT_EQ(failureOf([] { WriteCodeFile("k", {QString(255, u'x')}); }), "Le message 1 dépasse 254 caractères");
    EXPECT_EQ(readBytes("CODE.DTA"), "previous");
}

TEST(WriteCodeFile, ReportsFileSystemFailuresInFrench)
{
    TemporaryWorkDir dir;
    QDir(dir.path()).mkdir("CODE.DTA");
    EXPECT_EQ(failureOf([] { WriteCodeFile("k", {"a"}); }), "Accès au fichier refusé");
    EXPECT_EQ(failureOf([] { WriteCodeFile("k", {"a"}, "absent/CODE.DTA"); }), "Fichier introuvable");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

struct ReadCase
{
    const char *what;
    QByteArray bytes;
    QStringList lines;
};

class ReadCodeFileTable : public testing::TestWithParam<ReadCase>
{
};

TEST_P(ReadCodeFileTable, SplitsLinesAndReadsTheFileInTheEncodingItReadsBestIn)
{
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", GetParam().bytes);
    EXPECT_EQ(ReadCodeFile(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    ReadCodeFile, ReadCodeFileTable,
    testing::Values(ReadCase{"crlf", "CONST\r\n   cle = 'k';\r\n", {"CONST", "   cle = 'k';"}},
                    ReadCase{"no final line end", "a\r\nb", {"a", "b"}},
                    ReadCase{"cr and lf alone", "a\rb\nc\r\n", {"a", "b", "c"}},
                    ReadCase{"empty lines kept", "a\n\r\n\rb\r\n\r\n", {"a", "", "", "b", ""}},
                    ReadCase{"empty file", "", {}},
                    ReadCase{"zero byte hides nothing", QByteArray("a\0b\r\nc", 6),
                             {QString("a") + QChar(0) + "b", "c"}},
                    ReadCase{"windows-1252", "\xe9t\xe9 \x80\x92", {QStringLiteral("été €’")}},
                    ReadCase{"utf-8", "\xc3\xa9\xe2\x82\xac \xf0\x9f\x98\x80", {QStringLiteral("é€ 😀")}},
                    // Not valid UTF-8 as a whole: every byte is Windows-1252.
                    ReadCase{"utf-8 and windows-1252 mixed", "\xc3\xa9 \xe9", {QStringLiteral("Ã© é")}}),
    NameFromWhat());

TEST(ReadCodeFile, ReadsInTheEncodingAsked)
{
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", "\xc3\xa9");
    EXPECT_EQ(ReadCodeFile(ombrelis::CodeFileName, TextEncoding::Windows1252), QStringList{QStringLiteral("Ã©")});
    EXPECT_EQ(ReadCodeFile(ombrelis::CodeFileName, TextEncoding::Utf8), QStringList{QStringLiteral("é")});
}

TEST(ReadCodeFile, RefusesAMissingFileOrOneLargerThanAListing)
{
    TemporaryWorkDir dir;
    EXPECT_EQ(failureOf([] { ReadCodeFile(); }), "Impossible d'ouvrir le fichier CODE.DTA");
    QDir(dir.path()).mkdir("CODE.DTA");
    EXPECT_EQ(failureOf([] { ReadCodeFile(); }), "Impossible d'ouvrir le fichier CODE.DTA");

    writeBytes("full.dta", QByteArray(ombrelis::MaxListingBytes, 'x'));
    EXPECT_EQ(ReadCodeFile("full.dta"), QStringList{QString(ombrelis::MaxListingBytes, u'x')});
    writeBytes("over.dta", QByteArray(ombrelis::MaxListingBytes + 1, 'x'));
    try {
        ReadCodeFile("over.dta");
        FAIL() << "read a file over the bound";
    } catch (const ombrelis::Failure &failure) {
        EXPECT_EQ(failure.kind(), ombrelis::Failure::Kind::TooLarge);
        EXPECT_EQ(failure.message(), "Le fichier over.dta dépasse 1048576 octets : ce n'est pas une liste de codes");
    }
}

} // namespace
