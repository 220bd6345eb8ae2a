// Both searches of --check-binary against the plainest search there is, on
// random streams fed in random blocks: the same first offset for every
// pattern, however the patterns overlap, repeat or straddle two blocks.
#include "core/pattern_search.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace {

using Maker = std::function<std::unique_ptr<ombrelis::PatternSearch>(const QList<QByteArray> &)>;

struct SearchKind
{
    const char *what;
    Maker make;
};

qint64 naiveFirstOffset(const QByteArray &stream, const QByteArray &pattern)
{
    return stream.indexOf(pattern);
}

// Patterns from a small alphabet, so that they overlap and recur, some
// planted in the stream, some cut from it, some absent.
struct Case
{
    QByteArray stream;
    QList<QByteArray> patterns;
};

Case randomCase(std::mt19937 &random)
{
    const auto byte = [&] { return char("ab\0\xff"[std::uniform_int_distribution<int>(0, 3)(random)]); };
    Case c;
    const int size = std::uniform_int_distribution<int>(0, 3000)(random);
    for (int i = 0; i < size; ++i)
        c.stream += byte();
    const int count = std::uniform_int_distribution<int>(1, 40)(random);
    for (int p = 0; p < count; ++p) {
        const int length = std::uniform_int_distribution<int>(1, 12)(random);
        QByteArray pattern;
        if (c.stream.size() > length && random() % 2) {
            pattern = c.stream.mid(std::uniform_int_distribution<int>(0, int(c.stream.size()) - length)(random), length);
        } else {
            for (int i = 0; i < length; ++i)
                pattern += byte();
        }
        c.patterns << pattern;
    }
    if (random() % 3 == 0)
        c.patterns << c.patterns.first(); // the same pattern twice
    return c;
}

QList<qint64> searched(const SearchKind &kind, const Case &c, std::mt19937 &random)
{
    const auto search = kind.make(c.patterns);
    qsizetype at = 0;
    while (at < c.stream.size()) {
        const qsizetype block = std::min<qsizetype>(std::uniform_int_distribution<int>(1, 700)(random),
                                                    c.stream.size() - at);
        if (!search->feed(c.stream.constData() + at, block))
            break;
        at += block;
    }
    return search->firstOffsets();
}

class PatternSearchKind : public testing::TestWithParam<SearchKind>
{
};

TEST_P(PatternSearchKind, FindsTheFirstOffsetOfEveryPatternAsAPlainSearchDoes)
{
    if (!GetParam().make({"x"}))
        GTEST_SKIP() << GetParam().what << " is not built in (package libvectorscan-dev or libhyperscan-dev)";
    std::mt19937 random(2026);
    for (int round = 0; round < 300; ++round) {
        const Case c = randomCase(random);
        QList<qint64> expected;
        for (const QByteArray &pattern : c.patterns)
            expected << naiveFirstOffset(c.stream, pattern);
        ASSERT_EQ(searched(GetParam(), c, random), expected) << "round " << round;
    }
}

TEST_P(PatternSearchKind, StopsAskingForBytesOnceEveryPatternIsFound)
{
    const auto search = GetParam().make({"ab", "b"});
    if (!search)
        GTEST_SKIP() << GetParam().what << " is not built in";
    EXPECT_TRUE(search->feed("xa", 2));
    EXPECT_FALSE(search->feed("bzz", 3));
    EXPECT_EQ(search->firstOffsets(), (QList<qint64>{1, 2}));
}

INSTANTIATE_TEST_SUITE_P(CheckBinary, PatternSearchKind,
                         testing::Values(SearchKind{"Aho-Corasick", ombrelis::makeAhoCorasickSearch},
                                         SearchKind{"Hyperscan", ombrelis::makeHyperscanSearch}),
                         NameFromWhat());

} // namespace
