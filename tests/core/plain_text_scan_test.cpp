// What --check-binary takes for a text: a constant that deciphers to no
// text of its form is told, and the lines of a file of texts are numbered
// as an editor numbers them.
#include "base/failure.h"
#include "core/plain_text_scan.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

namespace {

using ::PrintTo;
using ombrelis::TextEncoding;

// reason is empty when the bytes are a text in that encoding. Otherwise it holds the French
// message notTextReason gives.
struct TextCase
{
    const char *what;
    QByteArray bytes;
    TextEncoding encoding;
    QString reason; // empty: a text
};

class NotText : public testing::TestWithParam<TextCase>
{
};

TEST_P(NotText, SaysWhyBytesAreNoText)
{
    EXPECT_EQ(ombrelis::notTextReason(GetParam().bytes, GetParam().encoding), GetParam().reason);
}

// Each reason names the encoding that was tried. Windows-1252 has a character for 0x80 but none
// for 0x8F, and U+0081 is refused in UTF-8 even when its two bytes are valid.
INSTANTIATE_TEST_SUITE_P(
    PlainTextScan, NotText,
    testing::Values(
        TextCase{"utf-8 text", "Pozs\xc3\xa1r Zsolt \xe2\x80\x94 5 \xe2\x82\xac", TextEncoding::Utf8, {}},
        TextCase{"windows-1252 text", "Pozs\xe1r \x80\tZsolt", TextEncoding::Windows1252, {}},
        TextCase{"invalid utf-8", "Pozs\xe1r", TextEncoding::Utf8, "ce n'est pas de l'UTF-8 valide"},
        TextCase{"a control character", "YUZH{\a v16@", TextEncoding::Utf8,
                 "il contient un caractère de contrôle (U+0007) en UTF-8"},
        TextCase{"a nul byte", QByteArray("ab\0cd", 5), TextEncoding::Windows1252,
                 "il contient un caractère de contrôle (U+0000) en Windows-1252"},
        TextCase{"an unassigned windows-1252 byte", "ab\x8f" "cd", TextEncoding::Windows1252,
                 "l'octet 0x8F n'a pas de caractère en Windows-1252"},
        TextCase{"a c1 control in utf-8", "ab\xc2\x81" "cd", TextEncoding::Utf8,
                 "il contient un caractère de contrôle (U+0081) en UTF-8"}),
    NameFromWhat());

// Each text becomes "label=text", so that one list checks both the label and the text.
QStringList labels(const QList<ombrelis::SearchedText> &texts)
{
    QStringList labels;
    for (const ombrelis::SearchedText &text : texts)
        labels << text.label + u'=' + QString::fromUtf8(text.text);
    return labels;
}

TEST(PlainTextScan, TakesOneTextALineNamedByItsLine)
{
    EXPECT_EQ(labels(ombrelis::fileTexts("\xef\xbb\xbfPremier\r\n\r\n  \nTroisi\xc3\xa8me ligne\nQuatre", "t.txt")),
              (QStringList{"Texte de la ligne 1 de t.txt=Premier", "Texte de la ligne 4 de t.txt=Troisième ligne",
                           "Texte de la ligne 5 de t.txt=Quatre"}));
    EXPECT_TRUE(ombrelis::fileTexts("", "t.txt").isEmpty());
}

TEST(PlainTextScan, RefusesALineThatIsNoTextNamingItsLine)
{
    // The invalid second line stops the whole file with a RefusedInput failure naming the file and
    // the line. FAIL is reached only when nothing is thrown.
    try {
        ombrelis::fileTexts("Bon\nPozs\xe1r\n", "t.txt");
        FAIL() << "no failure";
    } catch (const ombrelis::Failure &failure) {
        EXPECT_EQ(failure.kind(), ombrelis::Failure::Kind::RefusedInput);
        EXPECT_EQ(failure.message(), "t.txt, ligne 2 : ce n'est pas de l'UTF-8 valide");
    }
}

} // namespace
