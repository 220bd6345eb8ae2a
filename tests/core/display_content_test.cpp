#include "core/decoder_text.h"
#include "core/display_content.h"
#include "support/failure_of.h"
#include "support/golden_example.h"
#include "support/qt_printers.h"
#include "support/slot_listing.h"
#include "support/temporary_work_dir.h"

#include <gtest/gtest.h>

using ombrelis::MessageSlots;
using ombrelis::ProgramStrings;

namespace {

QStringList saveAndShow(const TemporaryWorkDir &dir, const QString &cle, const MessageSlots &messages,
                        bool ajouteDecrypte, ProgramStrings strings = ProgramStrings::Windows1252)
{
    return ombrelis::saveAndShow(slotInput(cle, messages, strings), ajouteDecrypte, dir.filePath("CODE.DTA"));
}

QStringList reloadDisplay(const TemporaryWorkDir &dir)
{
    return ombrelis::reloadDisplay(ombrelis::readListingFile(dir.filePath("CODE.DTA")), std::nullopt);
}

TEST(DisplayContent, SaveAndShowGivesTheListingWrittenAndOneEmptyLine)
{
    TemporaryWorkDir dir;
    EXPECT_EQ(saveAndShow(dir, golden::cle, {golden::message}, false), golden::display);
    EXPECT_EQ(readBytes("CODE.DTA"), golden::listing);
}

TEST(DisplayContent, TheDecoderTextFollowsOnlyWhenAskedAndNeverOnReload)
{
    TemporaryWorkDir dir;
    EXPECT_EQ(saveAndShow(dir, golden::cle, {golden::message}, true), golden::display + ombrelis::DecoderLines(ombrelis::ProgramStrings::Windows1252));
    EXPECT_EQ(reloadDisplay(dir), golden::display);
    EXPECT_EQ(readBytes("CODE.DTA").count("decode"), 0);
}

TEST(DisplayContent, AllMessagesEmptyShowsTheKeyAlone)
{
    TemporaryWorkDir dir;
    EXPECT_EQ(saveAndShow(dir, "k", {"", "", "", "", ""}, false), (QStringList{"CONST", "   cle = 'k';", ""}));
}

TEST(DisplayContent, AUtf8ListingShowsItsTextsReadably)
{
    TemporaryWorkDir dir;
    const QStringList shown = saveAndShow(dir, "A", {QStringLiteral("Ελλάδα")}, false, ProgramStrings::Utf8);
    EXPECT_EQ(shown.value(2), QStringLiteral("  // mess1 = 'Ελλάδα'"));
    EXPECT_EQ(reloadDisplay(dir), shown);
}

TEST(DisplayContent, AFailedReloadReportsTheMissingFile)
{
    TemporaryWorkDir dir;
    EXPECT_EQ(failureOf([&] { reloadDisplay(dir); }), "Impossible d'ouvrir le fichier " + dir.filePath("CODE.DTA"));
}

TEST(DisplayContent, ShowsTheDecoderOfTheListingsStrings)
{
    TemporaryWorkDir dir;
    const QStringList shown = saveAndShow(dir, "A", {"ab"}, true, ProgramStrings::Unicode);
    EXPECT_EQ(shown.mid(0, 4), (QStringList{"CONST", "   cle : array[0..0] of Byte = (65);", "  // mess1 = 'ab'",
                                            "    _mess1 : array[0..1] of Byte = (162, 163);"}));
    EXPECT_EQ(shown.mid(5), ombrelis::DecoderLines(ombrelis::ProgramStrings::Unicode));
}

// Both 8-bit forms share the seventeen lines; the difference of the bytes
// is brought back to a byte, so that Chr() passes range checks, and set in
// place, so that no code page conversion touches it.
TEST(DecoderText, EightBitStringsShareTheSeventeenLinesOfThePascalDecoder)
{
    const QStringList lines = ombrelis::DecoderLines(ombrelis::ProgramStrings::Windows1252);
    EXPECT_EQ(ombrelis::DecoderLines(ombrelis::ProgramStrings::Utf8), lines);
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines.first(), "Function decode(ch_cle, ch_entree : STRING) : String;");
    EXPECT_EQ(lines[10], "    ch_sortie[j] := Chr((Ord(ch_entree[j]) - Ord(ch_cle[i]) - long) AND $FF);");
    EXPECT_EQ(lines.last(), "END;");
}

} // namespace
