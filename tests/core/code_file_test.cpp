/*
 * Checks that writeListing turns a key and numbered message slots into exact listing bytes, the
 * same ones it returns and puts on disk, and that a listing file reads back as lines. writeSlots
 * builds the input through slotInput; readLines loads the file with readListingFile and splits it
 * with listingLines, in a given encoding or the one likelyEncoding picks from the bytes. Tables
 * compare whole byte arrays, and single tests check replacement without a leftover file, refused
 * input and file-system failures that leave the disk as it was, and the size bound on reading.
 */
#include "base/failure.h"
#include "files/listing_file.h"
#include "support/failure_of.h"
#include "support/golden_example.h"
#include "support/qt_printers.h"
#include "support/slot_listing.h"
#include "support/temporary_work_dir.h"
#include "support/test_names.h"

#include <QDir>

#include <gtest/gtest.h>

using ombrelis::MessageSlots;
using ombrelis::ListingForm;
using ombrelis::TextEncoding;

namespace {

using ::PrintTo;

// Writes the listing of a key and message slots to path.
QByteArray writeSlots(const QString &path, const QString &cle, const MessageSlots &messages,
                      ListingForm strings = ListingForm::Windows1252Strings)
{
    // The returned bytes are compared to the file as well, so a writer that returned one thing and
    // saved another fails.
    return ombrelis::writeListing(slotInput(cle, messages, strings), path);
}

// The lines of the listing at path, in the encoding given or the one it reads best in.
QStringList readLines(const QString &path, std::optional<TextEncoding> encoding = std::nullopt)
{
    const QByteArray bytes = ombrelis::readListingFile(path);
    // With no encoding given, likelyEncoding chooses from the bytes; the mixed case in the read
    // table falls back to Windows-1252.
    return ombrelis::listingLines(bytes, encoding.value_or(ombrelis::likelyEncoding(bytes)));
}

struct WriteCase
{
    const char *what;
    QString cle;
    MessageSlots messages;
    QByteArray listing;
    // Windows-1252 strings unless a case sets otherwise; only the UTF-8 case does.
    ListingForm strings = ListingForm::Windows1252Strings;
};

class WriteListingTable : public testing::TestWithParam<WriteCase>
{
};

TEST_P(WriteListingTable, WritesExactlyTheListingItReturns)
{
    const WriteCase &c = GetParam();
    TemporaryWorkDir dir;
    // Under key "A" every byte gains 65 modulo 256: "ab" gives 162 and 163, and "l'é" gives 173,
    // 104 and 42, where 104 and 42 are printable and so written quoted as 'h*'. Empty slots get no
    // lines but keep the numbering, hence mess2 and mess5.
    EXPECT_EQ(writeSlots(dir.filePath("CODE.DTA"), c.cle, c.messages, c.strings), c.listing);
    // The relative name reaches the file in the temporary directory the test runs in.
    EXPECT_EQ(readBytes("CODE.DTA"), c.listing);
}

// Key "A": offset 0, so each enciphered byte is the message byte plus 65.
INSTANTIATE_TEST_SUITE_P(
    WriteListing, WriteListingTable,
    testing::Values(
        WriteCase{"golden example", golden::cle, {golden::message}, golden::listing},
        WriteCase{"slots that hold a message under their own numbers", "A", {"", "ab", "", "", QStringLiteral("l'é")},
                  "CONST\r\n"
                  "   cle = 'A';\r\n"
                  "  // mess2 = 'ab'\r\n"
                  "    _mess2 = #162#163;\r\n"
                  "  // mess5 = 'l'\xe9'\r\n"
                  "    _mess5 = #173'h*';\r\n"},
        // Under this key the message enciphers to the bytes 10, 0, 13, 39 and
        // 127; the comment keeps the message as typed.
        WriteCase{"escaped key and enciphered bytes", QStringLiteral("A\t'"), {QStringLiteral("\u00c8\u00f6\u00e5\u00e5u")},
                  "CONST\r\n"
                  "   cle = 'A'#9'''';\r\n"
                  "  // mess1 = '\xc8\xf6\xe5\xe5u'\r\n"
                  "    _mess1 = #10#0#13''''#127;\r\n"},
        // "é" is C3 A9 in UTF-8; under key "A" (65) they become 4 and 234.
        WriteCase{"utf-8 listing in utf-8 with the same ascii constants", "A", {QStringLiteral("é")},
                  "CONST\r\n   cle = 'A';\r\n  // mess1 = '\xc3\xa9'\r\n    _mess1 = #4#234;\r\n", ListingForm::Utf8Strings},
        WriteCase{"all messages empty", "cle", {"", "", "", "", ""}, "CONST\r\n   cle = 'cle';\r\n"}),
    NameFromWhat());

TEST(WriteListing, ReplacesThePreviousListingAndLeavesNoTemporaryFile)
{
    TemporaryWorkDir dir;
    writeSlots(dir.filePath("CODE.DTA"), "A", {"premier", "deuxieme"});
    // Only slot 3 is filled the second time; z is 122 + 65 = 187, and nothing of the first listing
    // survives.
    writeSlots(dir.filePath("CODE.DTA"), "A", {"", "", "z"});
    EXPECT_EQ(readBytes("CODE.DTA"), QByteArray("CONST\r\n   cle = 'A';\r\n"
                                                "  // mess3 = 'z'\r\n    _mess3 = #187;\r\n"));
    // Only CODE.DTA remains, so the write leaves no other file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"CODE.DTA"});
}

TEST(WriteListing, RefusedInputWritesNothing)
{
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", "previous");
    // 255 characters is one past the bound, so the input is refused before the file is touched.
    EXPECT_EQ(failureOf([&] { writeSlots(dir.filePath("CODE.DTA"), "k", {QString(255, u'x')}); }), "Le message 1 dépasse 254 caractères");
    EXPECT_EQ(readBytes("CODE.DTA"), "previous");
}

TEST(WriteListing, ReportsFileSystemFailuresInFrench)
{
    TemporaryWorkDir dir;
    // A directory stands where the listing should go.
    QDir(dir.path()).mkdir("CODE.DTA");
    EXPECT_EQ(failureOf([&] { writeSlots(dir.filePath("CODE.DTA"), "k", {"a"}); }),
              "Impossible d'enregistrer le fichier " + dir.filePath("CODE.DTA") + " : c'est un dossier");
    // The parent is missing; the message names it by the canonical path of the test directory plus
    // /absent.
    EXPECT_EQ(failureOf([&] { writeSlots(dir.filePath("absent/CODE.DTA"), "k", {"a"}); }),
              "Impossible d'enregistrer le fichier " + dir.filePath("absent/CODE.DTA") + " : le dossier "
                  + QFileInfo(dir.path()).canonicalFilePath() + "/absent n'existe pas");
    // Neither failure leaves a file behind; the CODE.DTA directory is not listed among files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

struct ReadCase
{
    const char *what;
    QByteArray bytes;
    QStringList lines;
};

class ReadListingTable : public testing::TestWithParam<ReadCase>
{
};

TEST_P(ReadListingTable, SplitsLinesAndReadsTheFileInTheEncodingItReadsBestIn)
{
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", GetParam().bytes);
    // Lone CR, lone LF and CRLF each end one line, and a final line end adds no empty line:
    // "a\n\r\n\rb\r\n\r\n" gives a, "", "", b, "".
    EXPECT_EQ(readLines(dir.filePath("CODE.DTA")), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    ReadListing, ReadListingTable,
    testing::Values(ReadCase{"crlf", "CONST\r\n   cle = 'k';\r\n", {"CONST", "   cle = 'k';"}},
                    ReadCase{"no final line end", "a\r\nb", {"a", "b"}},
                    ReadCase{"cr and lf alone", "a\rb\nc\r\n", {"a", "b", "c"}},
                    ReadCase{"empty lines kept", "a\n\r\n\rb\r\n\r\n", {"a", "", "", "b", ""}},
                    ReadCase{"empty file", "", {}},
                    ReadCase{"zero byte hides nothing", QByteArray("a\0b\r\nc", 6),
                             {QString("a") + QChar(0) + "b", "c"}},
                    // Older listings may end so; the window's display ends there.
                    ReadCase{"final zero bytes", QByteArray("a\r\n\0b\r\n\0\0", 9),
                             {"a", QChar(0) + QString("b")}},
                    ReadCase{"windows-1252", "\xe9t\xe9 \x80\x92", {QStringLiteral("été €’")}},
                    ReadCase{"utf-8", "\xc3\xa9\xe2\x82\xac \xf0\x9f\x98\x80", {QStringLiteral("é€ 😀")}},
                    // Not valid UTF-8 as a whole: every byte is Windows-1252.
                    ReadCase{"utf-8 and windows-1252 mixed", "\xc3\xa9 \xe9", {QStringLiteral("Ã© é")}}),
    NameFromWhat());

TEST(ReadListing, ReadsInTheEncodingAsked)
{
    TemporaryWorkDir dir;
    writeBytes("CODE.DTA", "\xc3\xa9");
    // Forced Windows-1252 reads C3 A9 as two characters; UTF-8 reads them as one.
    EXPECT_EQ(readLines(dir.filePath("CODE.DTA"), TextEncoding::Windows1252), QStringList{QStringLiteral("Ã©")});
    EXPECT_EQ(readLines(dir.filePath("CODE.DTA"), TextEncoding::Utf8), QStringList{QStringLiteral("é")});
}

TEST(ReadListing, RefusesAMissingFileOrOneLargerThanAListing)
{
    TemporaryWorkDir dir;
    EXPECT_EQ(failureOf([&] { readLines(dir.filePath("CODE.DTA")); }),
              "Impossible d'ouvrir le fichier " + dir.filePath("CODE.DTA") + " : le fichier n'existe pas");
    QDir(dir.path()).mkdir("CODE.DTA");
    EXPECT_EQ(failureOf([&] { readLines(dir.filePath("CODE.DTA")); }),
              "Impossible d'ouvrir le fichier " + dir.filePath("CODE.DTA") + " : c'est un dossier");

    // A file exactly at the bound, with no line end, is read whole as one line.
    writeBytes("full.dta", QByteArray(ombrelis::MaxListingBytes, 'x'));
    EXPECT_EQ(readLines(dir.filePath("full.dta")), QStringList{QString(ombrelis::MaxListingBytes, u'x')});
    writeBytes("over.dta", QByteArray(ombrelis::MaxListingBytes + 1, 'x'));
    // Caught by hand rather than through failureOf, so the Failure kind can be checked as well as
    // its text.
    try {
        readLines(dir.filePath("over.dta"));
        FAIL() << "read a file over the bound";
    } catch (const ombrelis::Failure &failure) {
        EXPECT_EQ(failure.kind(), ombrelis::Failure::Kind::TooLarge);
        // The text gives 1048576 as the bound that a file one byte larger than MaxListingBytes
        // passes.
        EXPECT_EQ(failure.message(),
                  "Le fichier " + dir.filePath("over.dta") + " dépasse 1048576 octets : ce n'est pas une liste de codes");
    }
}

} // namespace
