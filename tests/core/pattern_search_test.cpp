// The search of --check-binary against the plainest search there is, on
// random streams read in random blocks: the same first offset for every
// pattern, however the patterns overlap, repeat or straddle two blocks.
#include "core/pattern_search.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <random>

namespace {

// Patterns from a small alphabet, so that they overlap and recur, some cut
// from the stream, some made up; lengths from one byte up.
struct Case
{
    QByteArray stream;
    QList<QByteArray> patterns;
};

Case randomCase(std::mt19937 &random)
{
    const auto byte = [&] { return "ab\0\xff"[std::uniform_int_distribution<int>(0, 3)(random)]; };
    const auto number = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    Case c;
    const int size = number(0, 3000);
    for (int i = 0; i < size; ++i)
        c.stream += byte();
    const int shortest = number(1, 8);
    for (int p = number(1, 40); p > 0; --p) {
        const int length = number(shortest, shortest + 12);
        QByteArray pattern;
        if (c.stream.size() > length && number(0, 1)) {
            pattern = c.stream.mid(number(0, int(c.stream.size()) - length), length);
        } else {
            for (int i = 0; i < length; ++i)
                pattern += byte();
        }
        c.patterns << pattern;
    }
    if (number(0, 2) == 0)
        c.patterns << c.patterns.first(); // the same pattern twice
    return c;
}

TEST(PatternSearch, FindsTheFirstOffsetOfEveryPatternAsAPlainSearchDoes)
{
    std::mt19937 random(2026);
    for (int round = 0; round < 500; ++round) {
        Case c = randomCase(random);
        QList<qint64> expected;
        for (const QByteArray &pattern : c.patterns)
            expected << c.stream.indexOf(pattern);
        QBuffer stream(&c.stream);
        ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
        const qint64 blockSize = std::uniform_int_distribution<int>(1, 700)(random);
        ASSERT_EQ(ombrelis::makePatternSearch(c.patterns)->firstOffsets(stream, blockSize), expected)
            << "round " << round << ", blocks of " << blockSize;
    }
}

TEST(PatternSearch, StopsReadingOnceEveryPatternIsFound)
{
    QByteArray bytes = "xabzz" + QByteArray(100, 'y');
    QBuffer stream(&bytes);
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    EXPECT_EQ(ombrelis::makePatternSearch({"ab", "b"})->firstOffsets(stream, 4), (QList<qint64>{1, 2}));
    EXPECT_LT(stream.pos(), 20);
}

} // namespace
