#include "code_file.h"
#include "listing_verifier.h"
#include "qt_printers.h"
#include "temporary_work_dir.h"
#include "test_names.h"

#include <gtest/gtest.h>

using ombrelis::MessageCheck;

namespace {

using ::PrintTo;

struct LiteralCase
{
    const char *what;
    QByteArray literal;
    std::optional<QByteArray> bytes;
};

class PascalStringTable : public testing::TestWithParam<LiteralCase>
{
};

TEST_P(PascalStringTable, ReadsBackWhatTheWriterWrites)
{
    EXPECT_EQ(ombrelis::parsePascalString(GetParam().literal), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    ListingParser, PascalStringTable,
    testing::Values(LiteralCase{"quoted", "'abc'", QByteArray("abc")},
                    LiteralCase{"doubled apostrophes", "'x'''", QByteArray("x'")},
                    LiteralCase{"character constants joined", "'ab'#13'cd'#0", QByteArray("ab\rcd\0", 6)},
                    LiteralCase{"empty", "''", QByteArray("")},
                    LiteralCase{"unclosed", "'abc", std::nullopt},
                    LiteralCase{"over 255", "#256", std::nullopt},
                    LiteralCase{"no digits", "#'a'", std::nullopt},
                    LiteralCase{"text outside quotes", "'a'b", std::nullopt}),
    NameFromWhat());

ombrelis::ParsedListing parsed(const QByteArray &bytes)
{
    return ombrelis::parseListing(bytes);
}

TEST(ListingVerifier, EveryListingTheWriterMakesVerifies)
{
    TemporaryWorkDir dir;
    // Under this key the first message enciphers to bytes that need escaping.
    ombrelis::WriteCodeFile(QStringLiteral("A\t'"), {QStringLiteral("\u00c8\u00f6\u00e5\u00e5u"), "",
                                                    QStringLiteral("l'été"), "", QString(254, u'\'')});
    const auto checks = ombrelis::verifyListing(parsed(readBytes("CODE.DTA")));
    ASSERT_EQ(checks.size(), 3);
    EXPECT_TRUE(ombrelis::allMatch(checks));
    EXPECT_EQ(ombrelis::verificationReport(checks),
              (QStringList{"Message 1 : conforme", "Message 3 : conforme", "Message 5 : conforme",
                           "3 message(s) conforme(s) sur 3."}));
}

TEST(ListingVerifier, FindsWhereAHandEditedMessageDiffers)
{
    // Key "A": "ab" enciphers to A2 A3; the comment was changed by hand afterwards.
    const QByteArray listing = "CONST\r\n   cle = 'A';\r\n  // mess1 = 'ac'\r\n    _mess1 = '\xa2\xa3';\r\n"
                               "  // mess2 = 'a'\r\n    _mess2 = '\xa2';\r\n";
    const auto checks = ombrelis::verifyListing(parsed(listing));
    EXPECT_FALSE(ombrelis::allMatch(checks));
    EXPECT_EQ(ombrelis::verificationReport(checks),
              (QStringList{"Message 1 : diffère au caractère 2 (commentaire : « c », constante décodée : « b »)",
                           "Message 2 : conforme", "1 message(s) conforme(s) sur 2."}));
}

TEST(ListingVerifier, ReadsOldListingsWithRawBytes)
{
    // Written byte for byte: a control byte and a single apostrophe inside the quotes.
    // Key "A": "a" + 0xC0 give A2 and 01; "\xe6" gives 27 (an apostrophe).
    const QByteArray listing = "CONST\r\n   cle = 'A';\r\n  // mess1 = 'a\xc0'\r\n    _mess1 = '\xa2\x01';\r\n"
                               "  // mess2 = 'x\xe6y'\r\n    _mess2 = '\xb9'\xba';\r\n";
    const auto checks = ombrelis::verifyListing(parsed(listing));
    ASSERT_EQ(checks.size(), 2);
    EXPECT_EQ(checks[0].outcome, MessageCheck::Outcome::Matches);
    EXPECT_EQ(checks[1].outcome, MessageCheck::Outcome::Matches);
}

TEST(ListingVerifier, ReportsACommentWithoutConstantAndAConstantWithoutComment)
{
    const QByteArray listing = "CONST\n   cle = 'A';\n  // mess2 = 'a'\n    _mess4 = '\xa2';\n";
    const auto checks = ombrelis::verifyListing(parsed(listing));
    EXPECT_FALSE(ombrelis::allMatch(checks));
    EXPECT_EQ(ombrelis::verificationReport(checks),
              (QStringList{"Message 2 : le commentaire « // mess2 » n'a pas de constante _mess2",
                           "Message 4 : la constante _mess4 n'a pas de commentaire « // mess4 »",
                           "0 message(s) conforme(s) sur 2."}));
}

struct RefusedListing
{
    const char *what;
    QByteArray listing;
    int line;
    QString reason;
};

class RefusedListingTable : public testing::TestWithParam<RefusedListing>
{
};

TEST_P(RefusedListingTable, NamesTheLineAndTheReason)
{
    try {
        ombrelis::parseListing(GetParam().listing);
        FAIL() << "parsed";
    } catch (const ombrelis::ListingParseError &error) {
        EXPECT_EQ(error.line(), GetParam().line);
        EXPECT_EQ(error.reason(), GetParam().reason);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ListingParser, RefusedListingTable,
    testing::Values(
        RefusedListing{"not a listing", "program x;\n", 1, "« CONST » attendu"},
        RefusedListing{"empty file", "", 0, "le fichier ne contient aucune liste de codes"},
        RefusedListing{"no key", "CONST\n", 0, "la clé « cle » n'est pas déclarée"},
        RefusedListing{"unexpected line", "CONST\ncle = 'k';\n\nbegin\n", 4, "ligne inattendue dans une liste de codes"},
        RefusedListing{"character constant over 255", "CONST\ncle = 'k';\n_mess1 = #300;\n", 3,
                       "la constante _mess1 n'est pas une chaîne lisible"},
        RefusedListing{"message number 7", "CONST\ncle = 'k';\n// mess7 = 'a'\n", 3, "message 7 hors des numéros 1 à 5"},
        RefusedListing{"constant twice", "CONST\ncle = 'k';\n_mess1 = 'a';\n_mess1 = 'b';\n", 4,
                       "constante du message 1 en double"},
        RefusedListing{"message before the key", "CONST\n_mess1 = 'a';\ncle = 'k';\n", 2,
                       "constante du message 1 avant la clé"},
        RefusedListing{"empty key", "CONST\ncle = '';\n", 2, "la clé n'est pas une chaîne lisible"}),
    NameFromWhat());

} // namespace
