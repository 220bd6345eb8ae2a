/*
 * Saving a listing shows its text with the decoder added only when asked, and reloading the saved
 * CODE.DTA shows the same lines without the decoder. The two helpers wrap ombrelis::saveAndShow
 * and ombrelis::reloadDisplay around a TemporaryWorkDir, so each test writes and reads CODE.DTA
 * there and nowhere else. A parameterised table checks that displayBeforeZero cuts a display at
 * its first zero character and still ends it with an empty line. A last test checks that each
 * listing form's decoder opens with the heading decoderHeading gives for that form.
 */
#include "core/decoder_text.h"
#include "core/display_content.h"
#include "files/listing_file.h"
#include "support/failure_of.h"
#include "support/golden_example.h"
#include "support/qt_printers.h"
#include "support/slot_listing.h"
#include "support/temporary_work_dir.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

using ombrelis::MessageSlots;
using ombrelis::ListingForm;

namespace {

using ::PrintTo;

QStringList saveAndShow(const TemporaryWorkDir &dir, const QString &cle, const MessageSlots &messages,
                        bool ajouteDecrypte, ListingForm strings = ListingForm::Windows1252Strings)
{
    return ombrelis::saveAndShow(slotInput(cle, messages, strings), ajouteDecrypte, dir.filePath("CODE.DTA"));
}

// Reads back the CODE.DTA that saveAndShow wrote in the same dir, passing no value for the second
// argument.
QStringList reloadDisplay(const TemporaryWorkDir &dir)
{
    return ombrelis::reloadDisplay(ombrelis::readListingFile(dir.filePath("CODE.DTA")), std::nullopt);
}

TEST(DisplayContent, SaveAndShowGivesTheListingWrittenAndOneEmptyLine)
{
    TemporaryWorkDir dir;
    EXPECT_EQ(saveAndShow(dir, golden::cle, {golden::message}, false), golden::display);
    // The bytes written must equal the golden listing exactly, not just the display made from
    // them.
    EXPECT_EQ(readBytes("CODE.DTA"), golden::listing);
}

TEST(DisplayContent, TheDecoderTextFollowsOnlyWhenAskedAndNeverOnReload)
{
    TemporaryWorkDir dir;
    // The decoder is only shown: the reload gives the bare display, and the saved file never holds
    // the word "decode".
    EXPECT_EQ(saveAndShow(dir, golden::cle, {golden::message}, true), golden::display + ombrelis::DecoderLines(ombrelis::ListingForm::Windows1252Strings));
    EXPECT_EQ(reloadDisplay(dir), golden::display);
    EXPECT_EQ(readBytes("CODE.DTA").count("decode"), 0);
}

TEST(DisplayContent, AllMessagesEmptyShowsTheKeyAlone)
{
    TemporaryWorkDir dir;
    // Five empty messages give no message lines at all, only the CONST heading, the key line and
    // the closing empty line.
    EXPECT_EQ(saveAndShow(dir, "k", {"", "", "", "", ""}, false), (QStringList{"CONST", "   cle = 'k';", ""}));
}

TEST(DisplayContent, AUtf8ListingShowsItsTextsReadably)
{
    TemporaryWorkDir dir;
    // Index 2 is the first line after CONST and the key line, the comment that holds mess1's text.
    // Reloading the UTF-8 listing must give back the same lines.
    const QStringList shown = saveAndShow(dir, "A", {QStringLiteral("Ελλάδα")}, false, ListingForm::Utf8Strings);
    EXPECT_EQ(shown.value(2), QStringLiteral("  // mess1 = 'Ελλάδα'"));
    EXPECT_EQ(reloadDisplay(dir), shown);
}

TEST(DisplayContent, AFailedReloadReportsTheMissingFile)
{
    TemporaryWorkDir dir;
    // Nothing was saved in the fresh dir, so the reload fails with a French message that names the
    // file's full path.
    EXPECT_EQ(failureOf([&] { reloadDisplay(dir); }),
              "Impossible d'ouvrir le fichier " + dir.filePath("CODE.DTA") + " : le fichier n'existe pas");
}

TEST(DisplayContent, ShowsTheDecoderOfTheListingsStrings)
{
    TemporaryWorkDir dir;
    // In the byte-array form the key "A" is written as its one byte, 65, and the message's comment
    // stays readable above its ciphered bytes. The line at index 4, between the listing and the
    // decoder, is not checked.
    const QStringList shown = saveAndShow(dir, "A", {"ab"}, true, ListingForm::Utf8ByteArrays);
    EXPECT_EQ(shown.mid(0, 4), (QStringList{"CONST", "   cle : array[0..0] of Byte = (65);", "  // mess1 = 'ab'",
                                            "    _mess1 : array[0..1] of Byte = (162, 163);"}));
    EXPECT_EQ(shown.mid(5), ombrelis::DecoderLines(ombrelis::ListingForm::Utf8ByteArrays));
}

// One row of the zero table: what names the test, display is the input lines and shown is the
// display expected once cut.
struct ZeroCase
{
    const char *what;
    QStringList display;
    QStringList shown;
};

class DisplayBeforeZeroTable : public testing::TestWithParam<ZeroCase>
{
};

// A zero byte ends the text the window's display holds; the empty line still
// ends the display, as it ends any listing's.
TEST_P(DisplayBeforeZeroTable, EndsAtTheFirstZeroWithTheEmptyLine)
{
    EXPECT_EQ(ombrelis::displayBeforeZero(GetParam().display), GetParam().shown);
}

// A one-character string holding U+0000, joined into the lines of the table below.
const QString Zero(1, QChar(0));

// Traced: "within a line" keeps "  // mess1 = 'a", drops every later line and adds the empty line.
// "first of all" leaves only the empty line. "in the last line" has no empty line in its input but
// still gets one.
INSTANTIATE_TEST_SUITE_P(
    DisplayBeforeZero, DisplayBeforeZeroTable,
    testing::Values(ZeroCase{"none", golden::display + QStringList{"END;"}, golden::display + QStringList{"END;"}},
                    ZeroCase{"within a line", {"CONST", "  // mess1 = 'a" + Zero + "b'", "    _mess1 = 'x';", ""},
                             {"CONST", "  // mess1 = 'a", ""}},
                    ZeroCase{"at a line's start", {"CONST", Zero + "  // mess1", ""}, {"CONST", ""}},
                    ZeroCase{"first of all", {Zero + "CONST", ""}, {""}},
                    ZeroCase{"in the last line", {"CONST", "   cle = 'A';" + Zero}, {"CONST", "   cle = 'A';", ""}},
                    ZeroCase{"the first of two", {"a" + Zero + "b", "c" + Zero, ""}, {"a", ""}}),
    NameFromWhat());

// A unit declares decode() in its interface with the very heading its
// implementation repeats: the compiler refuses any difference.
TEST(DecoderText, EveryDecoderStartsWithTheHeadingAUnitDeclares)
{
    // ASSERT_FALSE stops the check on an empty heading, since an empty prefix would always match.
    for (const ListingForm strings : ombrelis::AllListingForms) {
        const QStringList heading = ombrelis::decoderHeading(strings);
        ASSERT_FALSE(heading.isEmpty());
        EXPECT_EQ(ombrelis::DecoderLines(strings).mid(0, heading.size()), heading) << ombrelis::listingFormName(strings).toStdString();
    }
}

} // namespace
