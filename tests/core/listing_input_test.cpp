/*
 * Tests checkedListingInput, which checks a key and the message slots against a listing form and
 * turns them into the bytes a listing holds. A parameterised table gives each refused input, the
 * French message it must be refused with and the Failure kind RefusedInput. Two more tests take
 * inputs right at the limits, one in Windows-1252 and one in UTF-8, and check the bytes and
 * entries produced. Slots go through slotMessages before the check; empty slots give no entry, and
 * each entry keeps the name of its slot's position.
 */
#include "base/failure.h"
#include "core/listing_input.h"
#include "support/qt_printers.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

using ombrelis::Failure;
using ombrelis::MessageSlots;
using ombrelis::ListingForm;

namespace {

using ::PrintTo;

// Short names for the three forms; Unicode is the form whose constants are UTF-8 byte arrays.
constexpr auto Ansi = ListingForm::Windows1252Strings;
constexpr auto Utf8 = ListingForm::Utf8Strings;
constexpr auto Unicode = ListingForm::Utf8ByteArrays;

// One refused input: strings defaults to Windows-1252, so most rows give only the first four
// fields.
struct RefusalCase
{
    const char *what;
    QString cle;
    MessageSlots messages;
    QString error;
    ListingForm strings = Ansi;
};

class RefusedInput : public testing::TestWithParam<RefusalCase>
{
};

TEST_P(RefusedInput, IsRefusedWithAFrenchMessage)
{
    const RefusalCase &c = GetParam();
    try {
        // If no Failure is thrown, FAIL names the case that was accepted. Any other exception
        // leaves the test and fails it too.
        ombrelis::checkedListingInput(c.cle, ombrelis::slotMessages(c.messages), c.strings);
        FAIL() << "accepted " << c.what;
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.kind(), Failure::Kind::RefusedInput);
        EXPECT_EQ(failure.message(), c.error);
    }
}

// The key's limit counts characters in both forms: 21 "é" are refused in UTF-8 as in Windows-1252.
// A message's limit counts characters in Windows-1252 and bytes in UTF-8: 127 "é" plus "x" make
// 255 bytes and are refused. The number in each message is the slot's position counted from 1, so
// the third slot of {"", "", 255 m} is message 3. In Windows-1252, U+FFFE is refused as outside
// the character set rather than as a noncharacter.
INSTANTIATE_TEST_SUITE_P(
    ListingInput, RefusedInput,
    testing::Values(
        RefusalCase{"empty key", "", {"a"}, "La clé est vide"},
        RefusalCase{"key of 21 characters", QString(21, u'k'), {"a"}, "La clé dépasse 20 caractères"},
        RefusalCase{"utf8 key of 21 characters", QString(21, u'é'), {"a"}, "La clé dépasse 20 caractères", Utf8},
        RefusalCase{"key outside Windows-1252", QStringLiteral("clé☃"), {"a"},
                    "La clé contient le caractère U+2603, absent du jeu Windows-1252"},
        RefusalCase{"key with a control character", QStringLiteral("a\u0001b"), {"a"},
                    "La clé contient un caractère de contrôle (U+0001)"},
        RefusalCase{"key with a carriage return", QStringLiteral("ab\r"), {"a"}, "La clé contient un saut de ligne"},
        RefusalCase{"message of 255 bytes", "k", {"", "", QString(255, u'm')}, "Le message 3 dépasse 254 caractères"},
        RefusalCase{"utf8 message of 255 bytes", "k", {QString(127, u'é') + u'x'},
                    "Le message 1 dépasse 254 octets en UTF-8", Utf8},
        RefusalCase{"line feed", "k", {"", "a\nb"}, "Le message 2 contient un saut de ligne"},
        RefusalCase{"line separator", "k", {QStringLiteral("a\u2028b")}, "Le message 1 contient un saut de ligne", Utf8},
        RefusalCase{"control character", "k", {"", "", QStringLiteral("fin\u001a")},
                    "Le message 3 contient un caractère de contrôle (U+001A)"},
        RefusalCase{"delete in utf8", "k", {QStringLiteral("a\u007f")},
                    "Le message 1 contient un caractère de contrôle (U+007F)", Utf8},
        RefusalCase{"carriage return", "k", {"", "", "", "", "a\r"}, "Le message 5 contient un saut de ligne"},
        RefusalCase{"character beyond the BMP", "k", {"", "", "", QStringLiteral("ok 😀")},
                    "Le message 4 contient le caractère U+1F600, absent du jeu Windows-1252"},
        // The 16-bit decode gives "?" for U+FFFE and U+FFFF; no text to
        // exchange holds any noncharacter.
        RefusalCase{"noncharacter U+FFFE", "k", {QStringLiteral("a\uFFFEb")},
                    "Le message 1 contient U+FFFE, un non-caractère d'Unicode, que decode ne rend pas tel quel", Unicode},
        RefusalCase{"noncharacter U+FFFF in utf-8", "k", {"", QStringLiteral("\uFFFF")},
                    "Le message 2 contient U+FFFF, un non-caractère d'Unicode, que decode ne rend pas tel quel", Utf8},
        RefusalCase{"noncharacter U+FDD0", "k", {QStringLiteral("\uFDD0")},
                    "Le message 1 contient U+FDD0, un non-caractère d'Unicode, que decode ne rend pas tel quel", Unicode},
        RefusalCase{"noncharacter at the end of a plane", "k", {QStringLiteral("x\U0010FFFF")},
                    "Le message 1 contient U+10FFFF, un non-caractère d'Unicode, que decode ne rend pas tel quel", Utf8},
        RefusalCase{"noncharacter in windows-1252", "k", {QStringLiteral("\uFFFE")},
                    "Le message 1 contient le caractère U+FFFE, absent du jeu Windows-1252"}),
    NameFromWhat());

// The key is exactly 20 characters and message 3 exactly 254 characters, so both limits are met
// and not passed. A tab is taken, unlike other control characters. Slots 2 and 4 are empty, so
// only three entries come out, named mess1, mess3 and mess5 after their slots.
TEST(ListingInput, ConvertsToWindows1252AtTheLimits)
{
    const MessageSlots messages{QStringLiteral("l'été à 10 €\t"), "", QString(254, u'é'), "", "x"};
    const auto input = ombrelis::checkedListingInput(QStringLiteral("clé'20-octets-pile!!"),
                                                     ombrelis::slotMessages(messages), Ansi);
    // "é" becomes the single byte 0xE9 and the quote stays as it is: the key is only converted,
    // not escaped.
    EXPECT_EQ(input.cle, QByteArray("cl\xe9'20-octets-pile!!"));
    ASSERT_EQ(input.entries.size(), 3);
    EXPECT_EQ(input.entries[0].name, "mess1");
    // "€" becomes the byte 0x80, one byte per character in Windows-1252.
    EXPECT_EQ(input.entries[0].plain, QByteArray("l'\xe9t\xe9 \xe0 10 \x80\t"));
    EXPECT_EQ(input.entries[1].name, "mess3");
    EXPECT_EQ(input.entries[1].plain, QByteArray(254, '\xe9'));
    EXPECT_EQ(input.entries[2].name, "mess5");
}

// In UTF-8 any Unicode text is taken: Greek, Cyrillic, Han and an emoji beyond the BMP.
TEST(ListingInput, TakesAnyUnicodeTextAsUtf8UpToTheByteLimit)
{
    const QString emoji = QStringLiteral("😀");
    // 2 bytes for é, 4 for the emoji: 254 bytes each.
    const MessageSlots messages{QStringLiteral("Ελληνικά, кириллица, 漢字 ") + emoji, QString(127, u'é'),
                                emoji.repeated(63) + QStringLiteral("ab")};
    const auto input = ombrelis::checkedListingInput(QString(20, u'é'), ombrelis::slotMessages(messages), Utf8);
    // The key of 20 "é" is 40 bytes in UTF-8, yet it is taken, because the key's limit counts
    // characters.
    EXPECT_EQ(input.cle, QString(20, u'é').toUtf8());
    ASSERT_EQ(input.entries.size(), 3);
    EXPECT_EQ(input.entries[0].plain, messages[0].toUtf8());
    EXPECT_EQ(input.entries[1].plain.size(), 254);
    EXPECT_EQ(input.entries[2].plain.size(), 254);
}

} // namespace
