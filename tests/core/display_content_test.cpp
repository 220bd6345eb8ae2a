#include "decoder_text.h"
#include "display_content.h"
#include "listing_error_of.h"
#include "qt_printers.h"
#include "temporary_work_dir.h"

#include <gtest/gtest.h>

using ombrelis::reloadDisplay;
using ombrelis::saveAndShow;

namespace {

const QStringList listingOfA{"CONST", "   cle = 'A';", "  // mess1 = 'ab'", "    _mess1 = '\u00a2\u00a3';"};

TEST(DisplayContent, SaveAndShowGivesTheFileReadBackAndOneEmptyLine)
{
    TemporaryWorkDir dir;
    EXPECT_EQ(saveAndShow("A", {"ab"}, false), listingOfA + QStringList{""});
}

TEST(DisplayContent, TheDecoderTextFollowsOnlyWhenAskedAndNeverOnReload)
{
    TemporaryWorkDir dir;
    EXPECT_EQ(saveAndShow("A", {"ab"}, true), listingOfA + QStringList{""} + ombrelis::DecoderLines());
    EXPECT_EQ(reloadDisplay(), listingOfA + QStringList{""});
    EXPECT_EQ(readBytes("CODE.DTA").count("decode"), 0);
}

TEST(DisplayContent, AllMessagesEmptyShowsTheKeyAlone)
{
    TemporaryWorkDir dir;
    EXPECT_EQ(saveAndShow("k", {}, false), (QStringList{"CONST", "   cle = 'k';", ""}));
}

TEST(DisplayContent, AFailedReloadReportsTheMissingFile)
{
    TemporaryWorkDir dir;
    EXPECT_EQ(listingErrorOf([] { reloadDisplay(); }), "Impossible d'ouvrir le fichier CODE.DTA");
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
