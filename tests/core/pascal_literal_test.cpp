#include "pascal_literal.h"
#include "qt_printers.h"

#include "test_names.h"

#include <gtest/gtest.h>

namespace {

using ::PrintTo;

struct LiteralCase
{
    const char *what;
    QByteArray bytes;
    QByteArray literal;
};

class PascalLiteralTable : public testing::TestWithParam<LiteralCase>
{
};

TEST_P(PascalLiteralTable, HoldsExactlyTheBytesOnOneLine)
{
    EXPECT_EQ(ombrelis::pascalStringLiteral(GetParam().bytes), GetParam().literal);
}

INSTANTIATE_TEST_SUITE_P(
    PascalLiteral, PascalLiteralTable,
    testing::Values(LiteralCase{"plain", "abc", "'abc'"},
                    LiteralCase{"empty", "", "''"},
                    LiteralCase{"carriage return", "ab\rcd", "'ab'#13'cd'"},
                    LiteralCase{"leading zero", QByteArray("\0x", 2), "#0'x'"},
                    LiteralCase{"trailing apostrophe", "x'", "'x'''"},
                    LiteralCase{"apostrophe alone", "'", "''''"},
                    LiteralCase{"controls joined", "\x01\x02", "#1#2"},
                    LiteralCase{"line feed", "a\nb", "'a'#10'b'"},
                    LiteralCase{"ascii bounds", "\x1f ~\x7f", "#31' ~'#127"},
                    // Unassigned in Windows-1252: no visible character to stand for them.
                    LiteralCase{"unassigned", "\x81\x8d\x8f\x90\x9d", "#129#141#143#144#157"},
                    // Visible high characters stay as they are (é, €, no-break space, ÿ).
                    LiteralCase{"visible high", "\xe9\x80\xa0\xff", "'\xe9\x80\xa0\xff'"}),
    NameFromWhat());

} // namespace
