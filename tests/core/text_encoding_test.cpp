// Windows-1252 from the program's own table, checked against the code page
// as Windows defines it, written here again; and the noncharacters a text
// to exchange never holds.
#include "core/text_encoding.h"
#include "support/failure_of.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <map>

using ombrelis::TextEncoding;

namespace {

// The bytes 0x80 to 0x9F that Windows-1252 gives a character of its own;
// every other byte is the Latin-1 character of its value.
const std::map<int, char16_t> windows1252Specials = {
    {0x80, u'€'}, {0x82, u'‚'}, {0x83, u'ƒ'}, {0x84, u'„'}, {0x85, u'…'}, {0x86, u'†'}, {0x87, u'‡'},
    {0x88, u'ˆ'}, {0x89, u'‰'}, {0x8A, u'Š'}, {0x8B, u'‹'}, {0x8C, u'Œ'}, {0x8E, u'Ž'}, {0x91, u'‘'},
    {0x92, u'’'}, {0x93, u'“'}, {0x94, u'”'}, {0x95, u'•'}, {0x96, u'–'}, {0x97, u'—'}, {0x98, u'˜'},
    {0x99, u'™'}, {0x9A, u'š'}, {0x9B, u'›'}, {0x9C, u'œ'}, {0x9E, u'ž'}, {0x9F, u'Ÿ'}};

TEST(Windows1252, EveryByteReadsAsItsCharacterAndWritesBackAsItself)
{
    QByteArray every;
    QString expected;
    for (int byte = 0; byte < 256; ++byte) {
        every += char(byte);
        const auto special = windows1252Specials.find(byte);
        // The five bytes Windows-1252 leaves unassigned read as the control
        // character of their value, as Windows reads them.
        expected += QChar(special == windows1252Specials.end() ? char16_t(byte) : special->second);
    }
    EXPECT_EQ(ombrelis::decodeText(every, TextEncoding::Windows1252), expected);
    EXPECT_EQ(ombrelis::encodeText(expected, TextEncoding::Windows1252, "Le texte"), every);
}

TEST(Windows1252, TellsTheBytesItGivesNoCharacterAndTheTextsFreeOfThem)
{
    QList<quint8> unassigned;
    for (int byte = 0x80; byte <= 0x9F; ++byte) {
        if (!windows1252Specials.contains(byte))
            unassigned << quint8(byte);
    }
    EXPECT_EQ(ombrelis::unassignedWindows1252Bytes(), unassigned);
    for (int byte = 0; byte < 256; ++byte) {
        const QByteArray text = "a" + QByteArray(1, char(byte)) + "b";
        EXPECT_EQ(ombrelis::isTextIn(text, TextEncoding::Windows1252), !unassigned.contains(quint8(byte))) << byte;
    }
    EXPECT_TRUE(ombrelis::isTextIn("\xc3\xa9t\xc3\xa9", TextEncoding::Utf8));
    EXPECT_FALSE(ombrelis::isTextIn("\xe9t\xe9", TextEncoding::Utf8));
}

TEST(Windows1252, RefusesTheFirstCharacterItLacks)
{
    // U+0080 is a control character Unicode has at the place of the euro's byte.
    for (const char32_t lacking : {U'\u0080', U'\u009F', U'☃', U'\u0100', U'😀'}) {
        const QString text = QStringLiteral("é€") + QString::fromUcs4(&lacking, 1) + u'Œ';
        EXPECT_EQ(failureOf([&] { ombrelis::encodeText(text, TextEncoding::Windows1252, "La clé"); }),
                  "La clé contient le caractère " + ombrelis::codePointName(lacking) + ", absent du jeu Windows-1252");
    }
}

TEST(NonCharacters, AreFoundWhereverTheyStand)
{
    for (const char32_t nonCharacter : {U'\uFDD0', U'\uFDEF', U'\uFFFE', U'\uFFFF', U'\U0001FFFE', U'\U0010FFFF'}) {
        const QString text = QStringLiteral("a😀") + QString::fromUcs4(&nonCharacter, 1) + QStringLiteral("\uFFFE");
        EXPECT_EQ(ombrelis::firstNonCharacter(text), nonCharacter);
    }
    // Beside them: the replacement character, a private use character, the
    // byte order mark and the last characters of a plane that are not.
    EXPECT_FALSE(ombrelis::firstNonCharacter(QStringLiteral("\uFFFD\uE000\uFEFF\uFDCF\uFDF0\U0010FFFD")));
}

} // namespace
