// Each fact the reading of a listing notes, met in a listing: a refused one
// stops the reading with its rule's message, one that does not conform is
// told in the report.
#include "core/cipher.h"
#include "core/listing_parser.h"
#include "core/listing_verifier.h"
#include "core/pascal_literal.h"
#include "core/reading_rules.h"
#include "support/failure_of.h"
#include "support/qt_printers.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using ombrelis::ReadingFact;
using ombrelis::ReadingVerdict;
using ::PrintTo;

namespace {

// The highest fact in the enumeration: the completeness test walks every value from zero up to
// this one and expects exactly this many plus one rules, so a fact added after it goes unchecked
// until this constant names it.
constexpr auto LastFact = ReadingFact::UnassignedWindows1252Byte;

// One reading fact met in a listing: the verdict its rule must give, a listing that breaks only
// that rule, and the arguments that fill the rule's message.
struct FactCase
{
    const char *what;
    ReadingFact fact;
    ReadingVerdict verdict;
    QByteArray listing;
    QStringList filling; // of the message
};

// A listing whose message deciphers to a byte Windows-1252 gives no
// character, its comment saying that byte.
QByteArray unassignedByteListing()
{
    // The plain text is 'a' followed by byte 0x81. It is enciphered with key 'k' into the _m
    // literal, so the listing parses and only verification meets the byte once _m deciphers back
    // to it.
    const QByteArray plain = "a\x81";
    return "CONST\n  cle = 'k';\n  // m = '" + plain + "'\n  _m = "
        + ombrelis::pascalStringLiteral(ombrelis::encode("k", plain)) + ";\n";
}

class ReadingFactTable : public testing::TestWithParam<FactCase>
{
};

TEST_P(ReadingFactTable, HasTheVerdictAndMessageOfItsRule)
{
    // A refused fact must make parseListing throw exactly the rule's filled message. Any other
    // fact must let the listing parse and then fail verification against Windows-1252, with the
    // message in the report.
    const FactCase &c = GetParam();
    // An assertion, so that a wrong verdict stops the case before it takes the branch meant for
    // the other verdict.
    ASSERT_EQ(ombrelis::verdictOf(c.fact), c.verdict);
    const QString message = ombrelis::readingMessage(c.fact, c.filling);
    if (c.verdict == ReadingVerdict::Refused) {
        EXPECT_EQ(failureOf([&] { ombrelis::parseListing(c.listing); }), message);
        return;
    }
    const ombrelis::Verification verification =
        ombrelis::verifyListing(ombrelis::parseListing(c.listing), ombrelis::TextEncoding::Windows1252);
    EXPECT_FALSE(verification.conforms());
    const QStringList report = verification.report();
    // A line matches when it ends with the message, which leaves room for whatever the report puts
    // before it on that line.
    const auto tells = [&](const QString &line) { return line.endsWith(message); };
    EXPECT_TRUE(std::any_of(report.cbegin(), report.cend(), tells)) << report.join('\n').toStdString();
}

// Each listing declares the key cle = 'k' and breaks one rule. The illegal character '~' fills the
// message with its code 126 and the character quoted. The two listings with a NUL give their
// length, 19 and 20 bytes, because the embedded zero would otherwise end the C string there.
const FactCase factCases[] = {
    {"illegal character", ReadingFact::IllegalCharacter, ReadingVerdict::Refused, "CONST\n  cle = 'k'; ~\n",
     {"126", " (« ~ »)"}},
    {"open string", ReadingFact::OpenString, ReadingVerdict::Refused, "CONST\n  cle = 'k;\n", {}},
    {"open comment", ReadingFact::OpenComment, ReadingVerdict::Refused, "CONST\n  cle = 'k'; { x\n", {}},
    {"nested comment", ReadingFact::NestedComment, ReadingVerdict::Refused, "CONST\n  cle = 'k'; { { } }\n", {}},
    {"end of file mark", ReadingFact::EndOfFileMark, ReadingVerdict::Refused, "CONST\n  cle = 'k';\x1a x\n", {}},
    {"zero after a name", ReadingFact::ZeroAfterName, ReadingVerdict::Refused,
     QByteArray("CONST\n  cle\0= 'k';\n", 19), {}},
    {"directive", ReadingFact::Directive, ReadingVerdict::Refused, "CONST\n  {$H+} cle = 'k';\n", {}},
    {"zero between apostrophes", ReadingFact::ZeroQuoted, ReadingVerdict::Refused,
     QByteArray("CONST\n  cle = 'k\0';\n", 20), {"la clé"}},
    {"unicode character", ReadingFact::UnicodeCharacter, ReadingVerdict::Refused, "CONST\n  cle = #0195;\n",
     {"la clé", "#0195"}},
    {"incomplete string", ReadingFact::IncompleteString, ReadingVerdict::Refused, "CONST\n  cle = #300;\n",
     {"la clé"}},
    {"raw byte beyond ascii", ReadingFact::RawBeyondAscii, ReadingVerdict::NotConforming,
     "CONST\n  cle = 'k\xe9';\n", {}},
    {"final line comment", ReadingFact::EndsInLineComment, ReadingVerdict::NotConforming,
     "CONST\n  cle = 'k';\n// fin", {}},
    {"byte order mark", ReadingFact::ByteOrderMark, ReadingVerdict::NotConforming,
     "\xef\xbb\xbf" "CONST\n  cle = 'k';\n", {}},
    {"unassigned windows-1252 byte", ReadingFact::UnassignedWindows1252Byte, ReadingVerdict::NotConforming,
     unassignedByteListing(), {}},
};

INSTANTIATE_TEST_SUITE_P(ReadingRules, ReadingFactTable, testing::ValuesIn(factCases), NameFromWhat());

// Checks that every fact has exactly one rule, a non-empty message and a case in the table above.
TEST(ReadingRules, GiveEveryFactOneRuleWithAMessageAndAListingAbove)
{
    std::set<ReadingFact> met;
    for (const FactCase &c : factCases)
        met.insert(c.fact);
    const QList<ombrelis::ReadingRule> &rules = ombrelis::readingRules();
    for (int n = 0; n <= int(LastFact); ++n) {
        // Casting each number back to a fact holds only while the facts are numbered without gaps
        // from zero.
        const auto fact = ReadingFact(n);
        const auto count = std::count_if(rules.cbegin(), rules.cend(),
                                         [&](const ombrelis::ReadingRule &rule) { return rule.fact == fact; });
        EXPECT_EQ(count, 1) << "fact " << n;
        // Called with no filling, so the unfilled message is what must be non-empty.
        EXPECT_FALSE(ombrelis::readingMessage(fact).isEmpty()) << "fact " << n;
        EXPECT_TRUE(met.contains(fact)) << "fact " << n;
    }
    // With one rule per fact already counted, this equality rules out any rule for a fact outside
    // zero to LastFact.
    EXPECT_EQ(rules.size(), qsizetype(LastFact) + 1);
}

} // namespace
