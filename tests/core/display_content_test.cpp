#include "core/decoder_text.h"
#include "core/display_content.h"
#include "support/failure_of.h"
#include "support/golden_example.h"
#include "support/qt_printers.h"
#include "support/temporary_work_dir.h"

#include <gtest/gtest.h>

using ombrelis::reloadDisplay;
using ombrelis::saveAndShow;

namespace {

TEST(DisplayContent, SaveAndShowGivesTheListingWrittenAndOneEmptyLine)
{
    TemporaryWorkDir dir;
    EXPECT_EQ(saveAndShow(golden::cle, {golden::message}, false), golden::display);
    EXPECT_EQ(readBytes("CODE.DTA"), golden::listing);
}

TEST(DisplayContent, TheDecoderTextFollowsOnlyWhenAskedAndNeverOnReload)
{
    TemporaryWorkDir dir;
    EXPECT_EQ(saveAndShow(golden::cle, {golden::message}, true), golden::display + ombrelis::DecoderLines());
    EXPECT_EQ(reloadDisplay(), golden::display);
    EXPECT_EQ(readBytes("CODE.DTA").count("decode"), 0);
}

TEST(DisplayContent, AllMessagesEmptyShowsTheKeyAlone)
{
    TemporaryWorkDir dir;
    EXPECT_EQ(saveAndShow("k", {"", "", "", "", ""}, false), (QStringList{"CONST", "   cle = 'k';", ""}));
}

TEST(DisplayContent, AUtf8ListingShowsItsTextsReadably)
{
    TemporaryWorkDir dir;
    const QStringList shown = saveAndShow("A", {QStringLiteral("Ελλάδα")}, false, ombrelis::CodeFileName,
                                          ombrelis::TextEncoding::Utf8);
    EXPECT_EQ(shown.value(2), QStringLiteral("  // mess1 = 'Ελλάδα'"));
    EXPECT_EQ(reloadDisplay(), shown);
}

TEST(DisplayContent, AFailedReloadReportsTheMissingFile)
{
    TemporaryWorkDir dir;
    EXPECT_EQ(failureOf([] { reloadDisplay(); }), "Impossible d'ouvrir le fichier CODE.DTA");
}

TEST(DecoderText, HasTheSeventeenLinesOfThePascalDecoder)
{
    const QStringList lines = ombrelis::DecoderLines();
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines.first(), "Function decode(ch_cle, ch_entree : STRING) : String;");
    EXPECT_EQ(lines[10], "    ch_sortie := ch_sortie + Chr(Ord(ch_entree[j]) - Ord(ch_cle[i]) - long);");
    EXPECT_EQ(lines.last(), "END;");
}

} // namespace
