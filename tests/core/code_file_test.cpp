#include "code_file.h"
#include "listing_error.h"
#include "listing_error_of.h"
#include "qt_printers.h"
#include "temporary_work_dir.h"

#include <QDir>


#include "test_names.h"

#include <gtest/gtest.h>

using ombrelis::ListingError;
using ombrelis::ReadCodeFile;
using ombrelis::WriteCodeFile;

namespace {

using ::PrintTo;

TEST(WriteCodeFile, WritesTheSlotsThatHoldAMessageUnderTheirOwnNumbers)
{
    TemporaryWorkDir dir;
    // Key "A": offset 0, so each enciphered byte is the message byte plus 65.
    WriteCodeFile("A", {"", "ab", "", "", QStringLiteral("l'é")});
    EXPECT_EQ(readBytes("CODE.DTA"),
              QByteArray("CONST\r\n"
                         "   cle = 'A';\r\n"
                         "  // mess2 = 'ab'\r\n"
                         "    _mess2 = '\xa2\xa3';\r\n"
                         "  // mess5 = 'l'\xe9'\r\n"
                         "    _mess5 = '\xadh*';\r\n"));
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

TEST(WriteCodeFile, WithAllMessagesEmptyHoldsOnlyTheKey)
{
    TemporaryWorkDir dir;
    WriteCodeFile("cle", {});
    EXPECT_EQ(readBytes("CODE.DTA"), QByteArray("CONST\r\n   cle = 'cle';\r\n"));
}

TEST(WriteCodeFile, ReplacesThePreviousListingAndLeavesNoTemporaryFile)
{
    TemporaryWorkDir dir;
    WriteCodeFile("A", {"premier", "deuxieme"});
    WriteCodeFile("A", {"", "", "z"});
    EXPECT_EQ(readBytes("CODE.DTA"), QByteArray("CONST\r\n   cle = 'A';\r\n"
                                                "  // mess3 = 'z'\r\n    _mess3 = '\xbb';\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"CODE.DTA"});
}

TEST(WriteCodeFile, RefusedInputWritesNothing)
{
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", "previous");
    EXPECT_EQ(listingErrorOf([] { WriteCodeFile("k", {QString(255, u'x')}); }),
              "Le message 1 dépasse 254 caractères");
    EXPECT_EQ(readBytes("CODE.DTA"), "previous");
}

TEST(WriteCodeFile, ReportsFileSystemFailuresInFrench)
{
    TemporaryWorkDir dir;
    QDir(dir.path()).mkdir("CODE.DTA");
    EXPECT_EQ(listingErrorOf([] { WriteCodeFile("k", {"a"}); }), "Accès au fichier refusé");
    EXPECT_EQ(listingErrorOf([] { WriteCodeFile("k", {"a"}, "absent/CODE.DTA"); }), "Fichier introuvable");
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

TEST_P(ReadCodeFileTable, SplitsLinesAndDecodesWindows1252)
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
                    ReadCase{"windows-1252", "\xe9\x80\x92", {QStringLiteral("é€’")}}),
    NameFromWhat());

TEST(ReadCodeFile, RefusesAMissingFileOrOneLargerThanTheDisplay)
{
    TemporaryWorkDir dir;
    EXPECT_EQ(listingErrorOf([] { ReadCodeFile(); }), "Impossible d'ouvrir le fichier CODE.DTA");
    QDir(dir.path()).mkdir("CODE.DTA");
    EXPECT_EQ(listingErrorOf([] { ReadCodeFile(); }), "Impossible d'ouvrir le fichier CODE.DTA");

    writeBytes("full.dta", QByteArray(ombrelis::DisplayCapacity, 'x'));
    EXPECT_EQ(ReadCodeFile("full.dta"), QStringList{QString(ombrelis::DisplayCapacity, u'x')});
    writeBytes("over.dta", QByteArray(ombrelis::DisplayCapacity + 1, 'x'));
    EXPECT_EQ(listingErrorOf([] { ReadCodeFile("over.dta"); }), "Le texte dépasse la capacité du mémo");
}

} // namespace
