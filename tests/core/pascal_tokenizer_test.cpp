// Pascal source read token by token as Free Pascal's scanner reads it.
#include "core/pascal_tokenizer.h"
#include "support/qt_printers.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

using ombrelis::PascalToken;

namespace {

using ::PrintTo;

// A token as the tables write it: its kind, then its text.
QByteArray shown(const PascalToken &token)
{
    // The array is indexed by the kind's value. Its order must follow the declaration of
    // PascalToken::Kind, with one name for each kind.
    static const char *const kinds[] = {"identifier", "number", "string", "symbol", "comment", "directive",
                                        "unreadable"};
    // ' ' + text is evaluated first, giving the text after a space. For a semicolon the result is
    // "symbol ;".
    return kinds[int(token.kind)] + (' ' + token.text.toByteArray());
}

// The tokens of the whole source in order, each written by shown, so that one list equality checks
// every kind and every text.
QList<QByteArray> shownTokens(const QByteArray &source)
{
    QList<QByteArray> tokens;
    for (const PascalToken &token : ombrelis::pascalTokens(source))
        tokens << shown(token);
    return tokens;
}

struct TokenCase
{
    const char *what;
    QByteArray source;
    QList<QByteArray> tokens;
};

class PascalTokenTable : public testing::TestWithParam<TokenCase>
{
};

TEST_P(PascalTokenTable, ReadsTheTokensTheCompilerReads)
{
    EXPECT_EQ(shownTokens(GetParam().source), GetParam().tokens);
}

// Blanks give no token, but comments, directives and unreadable bytes do. A source of blanks alone
// gives an empty list, and the case names come from what through NameFromWhat.
INSTANTIATE_TEST_SUITE_P(
    PascalTokenizer, PascalTokenTable,
    testing::Values(
        TokenCase{"string constant", "cle = 'A';", {"identifier cle", "symbol =", "string 'A'", "symbol ;"}},
        TokenCase{"byte array", "_m:array[0..1]of Byte=($A2,163);",
                  {"identifier _m", "symbol :", "identifier array", "symbol [", "number 0", "symbol ..", "number 1",
                   "symbol ]", "identifier of", "identifier Byte", "symbol =", "symbol (", "number $A2", "symbol ,",
                   "number 163", "symbol )", "symbol ;"}},
        TokenCase{"numbers of every base", "65 $41 %1000001 &101 1.5 2e3 4E-2 7..9",
                  {"number 65", "number $41", "number %1000001", "number &101", "number 1.5", "number 2e3",
                   "number 4E-2", "number 7", "symbol ..", "number 9"}},
        // Parts of a string stand side by side; a blank or a line end ends it.
        TokenCase{"string parts side by side", "'a'#13'b' 'c'\n#$41#10",
                  {"string 'a'#13'b'", "string 'c'", "string #$41#10"}},
        TokenCase{"comments of three forms", "{a} (*b*) // c {\nx (*)*)",
                  {"comment {a}", "comment (*b*)", "comment // c {", "identifier x", "comment (*)*)"}},
        TokenCase{"comment over several lines", "{a\r\nb}x", {"comment {a\r\nb}", "identifier x"}},
        TokenCase{"directives", "{$I CODE.DTA}(*$R+*)", {"directive {$I CODE.DTA}", "directive (*$R+*)"}},
        TokenCase{"symbols of two bytes", ":=<=>=<>(..)", {"symbol :=", "symbol <=", "symbol >=", "symbol <>",
                                                           "symbol (.", "symbol .)"}},
        TokenCase{"escaped word", "&begin &7", {"identifier &begin", "number &7"}},
        TokenCase{"blanks the compiler passes over", "a\t\v\f\r\n b", {"identifier a", "identifier b"}},
        // Bytes compilers stop at; the reading goes on after them.
        TokenCase{"illegal bytes", "1\xa0 2\x85 \x01 } \xc2\xa0",
                  {"number 1", "unreadable \xa0", "number 2", "unreadable \x85", "unreadable \x01", "unreadable }",
                   "unreadable \xc2", "unreadable \xa0"}},
        // The compiler reads a byte 0 as a space; after a name it also
        // passes over the byte after it.
        TokenCase{"zero bytes as blanks", QByteArray("a = \0'x'\0;\0\0b\0 :", 17),
                  {"identifier a", "symbol =", "string 'x'", "symbol ;", "identifier b", "symbol :"}},
        TokenCase{"zero byte after a name", QByteArray("a\0=1\0=", 6),
                  {"identifier a", QByteArray("unreadable ") + '\0', "symbol =", "number 1", "symbol ="}},
        TokenCase{"string left open", "'ab\nx", {"unreadable 'ab", "identifier x"}},
        TokenCase{"comment left open", "x {ab\ncd", {"identifier x", "unreadable {ab\ncd"}},
        // Modes that nest comments of one kind and modes that do not read
        // what follows otherwise: the reading ends there. A comment of the
        // other kind is text in every mode.
        TokenCase{"brace in a brace comment", "{ { } x }", {"unreadable { "}},
        TokenCase{"parenthesis in a parenthesis comment", "(* (* *) x *)", {"unreadable (* "}},
        TokenCase{"parenthesis in a brace comment", "{ (* } x", {"comment { (* }", "identifier x"}},
        TokenCase{"brace in a parenthesis comment", "(* { *) x", {"comment (* { *)", "identifier x"}},
        // The compiler stops reading at ^Z, wherever it stands; with only
        // blanks after it, nothing is left unread.
        TokenCase{"end-of-file mark", "a \x1a b", {"identifier a", "unreadable \x1a"}},
        TokenCase{"end-of-file mark at the end", QByteArray("a;\r\n\x1a\r\n\0\x1a", 9),
                  {"identifier a", "symbol ;"}},
        TokenCase{"end-of-file mark in a comment", "a { \x1a } b", {"identifier a", "unreadable \x1a"}},
        TokenCase{"end-of-file mark in a string", "'a\x1a' b", {"unreadable \x1a"}},
        TokenCase{"end-of-file mark in a line comment", "// a\x1a\nb", {"unreadable \x1a"}},
        TokenCase{"nothing", " \r\n", {}}),
    NameFromWhat());

TEST(PascalTokenizer, CountsLinesAndColumnsAsTheCompilerDoes)
{
    const QList<PascalToken> tokens = ombrelis::pascalTokens("CONST\r\n  cle\r= 'x';\n\n  // c\r\n{a\nb}d");
    QStringList places;
    for (const PascalToken &token : tokens)
        places << QStringLiteral("%1:%2%3").arg(token.line).arg(token.column).arg(token.startsLine ? " first" : "");
    EXPECT_EQ(places, (QStringList{"1:1 first", "2:3 first", "3:1 first", "3:3", "3:6", "5:3 first", "6:1 first",
                                   "7:3 first"}));
}

// A token is the first of its line when no code stands before it there:
// comments do not count, unless code stands before them on their first.
TEST(PascalTokenizer, TakesATokenAfterCommentsAsTheFirstOfItsLine)
{
    QStringList places;
    for (const PascalToken &token :
         ombrelis::pascalTokens("{a} (*b*) // c\r\nx {d} // e\r\n{f\r\n} // g\r\ny {h\r\n} // i"))
        places << QStringLiteral("%1:%2%3").arg(token.line).arg(token.column).arg(token.startsLine ? " first" : "");
    EXPECT_EQ(places, (QStringList{"1:1 first", "1:5 first", "1:11 first", "2:1 first", "2:3", "2:7", "3:1 first",
                                   "4:3 first", "5:1 first", "5:3", "6:3"}));
}

// The fields hold what a string token records. bytes holds the bytes read. complete is false once
// a part is no byte, such as #300 or '#' without digits. rawBeyondAscii is set when a byte over
// 127 stands between apostrophes. zeroQuoted is set when a byte 0 stands there and is read as a
// space. unicodeCharacter is the first constant written with more digits than a byte takes.
struct StringCase
{
    const char *what;
    QByteArray literal;
    QByteArray bytes;
    bool complete = true;
    bool rawBeyondAscii = false;
    bool zeroQuoted = false;
    QByteArray unicodeCharacter = {};
};

class PascalStringTable : public testing::TestWithParam<StringCase>
{
};

TEST_P(PascalStringTable, ReadsTheBytesAndWhatIsNotAByte)
{
    const StringCase &c = GetParam();
    // The literal must make up exactly one string token before its reading is checked.
    const QList<PascalToken> tokens = ombrelis::pascalTokens(c.literal);
    ASSERT_EQ(tokens.size(), 1);
    ASSERT_EQ(tokens.front().kind, PascalToken::Kind::String);
    const ombrelis::PascalString &string = tokens.front().string;
    EXPECT_EQ(string.bytes, c.bytes);
    EXPECT_EQ(string.complete, c.complete);
    EXPECT_EQ(string.rawBeyondAscii, c.rawBeyondAscii);
    EXPECT_EQ(string.zeroQuoted, c.zeroQuoted);
    EXPECT_EQ(string.unicodeCharacter, c.unicodeCharacter);
}

// The digit count decides, not the value: "#00065" equals 65 yet is a Unicode character. In
// "'a'#$0C3#$00C4" only the first such constant is kept, and bytes stops at "a".
INSTANTIATE_TEST_SUITE_P(
    PascalTokenizer, PascalStringTable,
    testing::Values(StringCase{"doubled apostrophe", "'l''a'''", "l'a'"},
                    StringCase{"character constants", "#0#255#$ff#$0A#065", QByteArray("\0\xff\xff\nA", 5)},
                    StringCase{"raw bytes past 127", "'\xc3\xa9'#233", "\xc3\xa9\xe9", true, true},
                    StringCase{"zero between apostrophes", QByteArray("'a\0b'", 5), "a b", true, false, true},
                    // Free Pascal reads these as Unicode characters, and with
                    // -FcUTF8 stores #0195 as two bytes.
                    StringCase{"four decimal digits", "#0195", "", true, false, false, "#0195"},
                    StringCase{"three hexadecimal digits", "'a'#$0C3#$00C4", "a", true, false, false, "#$0C3"},
                    StringCase{"ascii with five digits", "#00065", "", true, false, false, "#00065"},
                    StringCase{"past 255", "'a'#300", "a", false},
                    StringCase{"no digits", "#'a'", "a", false},
                    StringCase{"hexadecimal without digits", "#$", "", false}),
    NameFromWhat());

// value stays empty for a real number, for a prefix with no digits, and for a value over 64 bits.
struct NumberCase
{
    const char *what;
    QByteArray text;
    int base;
    bool integer;
    std::optional<quint64> value;
};

class PascalNumberTable : public testing::TestWithParam<NumberCase>
{
};

TEST_P(PascalNumberTable, ReadsTheBaseAndTheValue)
{
    const NumberCase &c = GetParam();
    const QList<PascalToken> tokens = ombrelis::pascalTokens(c.text);
    ASSERT_EQ(tokens.size(), 1);
    ASSERT_EQ(tokens.front().kind, PascalToken::Kind::Number);
    EXPECT_EQ(tokens.front().number.base, c.base);
    EXPECT_EQ(tokens.front().number.integer, c.integer);
    EXPECT_EQ(tokens.front().number.value, c.value);
}

// Leading zeros keep base 10, so "0065" reads 65. "18446744073709551615" is 2^64 - 1, the largest
// value kept; one more gives no value, though the token is still an integer.
INSTANTIATE_TEST_SUITE_P(
    PascalTokenizer, PascalNumberTable,
    testing::Values(NumberCase{"decimal", "0065", 10, true, 65}, NumberCase{"hexadecimal", "$fF", 16, true, 255},
                    NumberCase{"binary", "%101", 2, true, 5}, NumberCase{"octal", "&17", 8, true, 15},
                    NumberCase{"real", "1.5", 10, false, std::nullopt},
                    NumberCase{"exponent", "1e3", 10, false, std::nullopt},
                    NumberCase{"prefix alone", "$", 16, false, std::nullopt},
                    NumberCase{"largest", "18446744073709551615", 10, true, 18446744073709551615ULL},
                    NumberCase{"past 64 bits", "18446744073709551616", 10, true, std::nullopt},
                    NumberCase{"hexadecimal past 64 bits", "$10000000000000000", 16, true, std::nullopt}),
    NameFromWhat());

// The lambda returns problemText for the first unreadable token, or an empty QString when every
// token reads.
TEST(PascalTokenizer, NamesWhatTheCompilerDoesNotReadInFrench)
{
    const auto problem = [](const QByteArray &source) {
        for (const PascalToken &token : ombrelis::pascalTokens(source)) {
            if (token.kind == PascalToken::Kind::Unreadable)
                return ombrelis::problemText(token);
        }
        return QString();
    };
    EXPECT_EQ(problem("x\xa0"), "octet 160 hors d'une chaîne et d'un commentaire : le compilateur s'arrête sur ce "
                                "caractère, qu'il ne lit pas");
    EXPECT_EQ(problem("x}"), "octet 125 (« } ») hors d'une chaîne et d'un commentaire : le compilateur s'arrête sur "
                             "ce caractère, qu'il ne lit pas");
    EXPECT_EQ(problem("'x"), "une chaîne ouverte par une apostrophe ne se ferme pas sur sa ligne");
    EXPECT_EQ(problem("{x"), "un commentaire ouvert ici ne se ferme pas : le compilateur lit tout le reste du "
                             "fichier comme un commentaire");
    // "{{}}": the second brace opens a comment inside the first, and that is the problem named
    // here.
    EXPECT_EQ(problem("{{}}"), "un commentaire ouvert dans un autre n'est pas lu");
    EXPECT_EQ(problem("\x1a x"), "octet 26 (^Z) : le compilateur cesse de lire le fichier à cet endroit");
    // After the name x, the byte 0 also makes the compiler skip the '=' that follows it.
    EXPECT_EQ(problem(QByteArray("x\0=", 3)), "octet 0 juste après un nom : le compilateur saute l'octet qui le suit");
}

} // namespace
