// Pascal string constants, written and read back: one table, since the
// reader must take every constant the writer makes, and older forms too.
#include "core/pascal_literal.h"
#include "support/qt_printers.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

namespace {

using ::PrintTo;

enum class Way { Both, ReadOnly };

struct LiteralCase
{
    const char *what;
    QByteArray bytes; // unused when the literal is no constant
    QByteArray literal;
    Way way = Way::Both;
    bool readable = true;
};

class PascalLiteralTable : public testing::TestWithParam<LiteralCase>
{
};

TEST_P(PascalLiteralTable, HoldsExactlyTheBytesOnOneLine)
{
    const LiteralCase &c = GetParam();
    if (c.way == Way::Both) {
        EXPECT_EQ(ombrelis::pascalStringLiteral(c.bytes), c.literal);
    }
    EXPECT_EQ(ombrelis::parsePascalString(c.literal), c.readable ? std::optional<QByteArray>(c.bytes) : std::nullopt);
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
                    // Editors and compilers read bytes over 127 in their own code
                    // page, so none stands raw in a constant.
                    LiteralCase{"high bytes", "Cl\xe9'Zz", "'Cl'#233'''Zz'"},
                    LiteralCase{"every high byte kind", "\x80\x81\xa0\xff", "#128#129#160#255"},
                    // Listings written byte for byte by older tools.
                    LiteralCase{"raw high bytes", "\xe9\x80", "'\xe9\x80'", Way::ReadOnly},
                    // Forms a hand-edited listing may hold.
                    LiteralCase{"leading zeros", "A\x0b", "#065#$0B", Way::ReadOnly},
                    // More digits than a byte takes: the compiler reads a
                    // Unicode character, two bytes in a UTF-8 source.
                    LiteralCase{"four digits", {}, "#0185", Way::ReadOnly, false},
                    LiteralCase{"three hexadecimal digits", {}, "#$0B9", Way::ReadOnly, false},
                    LiteralCase{"hexadecimal", "\xb9x", "#$B9'x'", Way::ReadOnly},
                    LiteralCase{"hexadecimal without digits", {}, "#$", Way::ReadOnly, false},
                    LiteralCase{"unclosed", {}, "'abc", Way::ReadOnly, false},
                    LiteralCase{"over 255", {}, "#256", Way::ReadOnly, false},
                    LiteralCase{"no digits", {}, "#'a'", Way::ReadOnly, false},
                    LiteralCase{"text outside quotes", {}, "'a'b", Way::ReadOnly, false},
                    LiteralCase{"nothing", {}, "", Way::ReadOnly, false}),
    NameFromWhat());

TEST(PascalLiteral, EveryByteStringReadsBackThroughItsConstant)
{
    QByteArray every;
    for (int b = 0; b < 256; ++b)
        every += char(b);
    const QByteArray literal = ombrelis::pascalStringLiteral(every);
    for (const char c : literal)
        ASSERT_TRUE(ombrelis::isPlainAsciiByte(quint8(c))) << int(quint8(c));
    EXPECT_EQ(ombrelis::parsePascalString(literal), every);
}

// The window's display shows MaxDeclarationColumns on a line: a byte array
// wider than that would wrap there a second time.
TEST(PascalByteArray, EveryLineStaysWithinTheColumnsTheDisplayShows)
{
    QByteArray mixed;
    for (int b = 0; b < 254; ++b)
        mixed += char(b * 97);
    for (const QByteArray &bytes : {QByteArray(254, '\xff'), QByteArray(254, '\x07'), mixed}) {
        const QByteArray declaration = ombrelis::pascalByteArrayDeclaration("    _mess5", bytes, "\r\n");
        QByteArrayList values;
        for (const QByteArray &line : declaration.split('\n')) {
            const QByteArray text = line.chopped(line.endsWith('\r') ? 1 : 0);
            EXPECT_LE(text.size(), ombrelis::MaxDeclarationColumns) << text.constData();
            values += text.mid(text.indexOf('(') + 1).replace(");", "").split(',');
        }
        values.removeAll("");
        ASSERT_EQ(values.size(), bytes.size());
        for (qsizetype i = 0; i < bytes.size(); ++i)
            EXPECT_EQ(values[i].trimmed().toInt(), quint8(bytes[i])) << i;
    }
}

} // namespace
