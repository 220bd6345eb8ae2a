#include "listing_error.h"
#include "listing_input.h"
#include "qt_printers.h"

#include "test_names.h"

#include <gtest/gtest.h>

using ombrelis::ListingError;
using ombrelis::MessageSlots;

namespace {

using ::PrintTo;

struct RefusalCase
{
    const char *what;
    QString cle;
    MessageSlots messages;
    QString error;
};

class RefusedInput : public testing::TestWithParam<RefusalCase>
{
};

TEST_P(RefusedInput, IsRefusedWithAFrenchMessage)
{
    const RefusalCase &c = GetParam();
    try {
        ombrelis::checkedListingInput(c.cle, c.messages);
        FAIL() << "accepted " << c.what;
    } catch (const ListingError &error) {
        EXPECT_EQ(error.kind(), ListingError::Kind::RefusedInput);
        EXPECT_EQ(error.message(), c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ListingInput, RefusedInput,
    testing::Values(
        RefusalCase{"empty key", "", {"a"}, "La clé est vide"},
        RefusalCase{"key of 21 characters", QString(21, u'k'), {"a"}, "La clé dépasse 20 caractères"},
        RefusalCase{"key outside Windows-1252", QStringLiteral("clé☃"), {"a"},
                    "La clé contient le caractère « ☃ » (U+2603), absent du jeu Windows-1252"},
        RefusalCase{"message of 255 bytes", "k", {"", "", QString(255, u'm')},
                    "Le message 3 dépasse 254 caractères"},
        RefusalCase{"line feed", "k", {"", "a\nb"}, "Le message 2 contient un saut de ligne"},
        RefusalCase{"control character", "k", {"", "", QStringLiteral("fin\u001a")},
                    "Le message 3 contient un caractère de contrôle (U+001A)"},
        RefusalCase{"carriage return", "k", {"", "", "", "", "a\r"}, "Le message 5 contient un saut de ligne"},
        RefusalCase{"character beyond the BMP", "k", {"", "", "", QStringLiteral("ok 😀")},
                    "Le message 4 contient le caractère « 😀 » (U+1F600), absent du jeu Windows-1252"}),
    NameFromWhat());

TEST(ListingInput, ConvertsToWindows1252AtTheLimits)
{
    const MessageSlots messages{QStringLiteral("l'été à 10 €\t"), "", QString(254, u'é'), "", "x"};
    const auto input = ombrelis::checkedListingInput(QStringLiteral("clé'20-octets-pile!!"), messages);
    EXPECT_EQ(input.cle, QByteArray("cl\xe9'20-octets-pile!!"));
    EXPECT_EQ(input.messages[0], QByteArray("l'\xe9t\xe9 \xe0 10 \x80\t"));
    EXPECT_TRUE(input.messages[1].isEmpty());
    EXPECT_EQ(input.messages[2], QByteArray(254, '\xe9'));
    EXPECT_EQ(input.messages[4], "x");
}

} // namespace
