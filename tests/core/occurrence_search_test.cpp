// Every occurrence of many patterns against the plainest search there is,
// on random streams read in random blocks: the same count, first offsets
// and places, however the patterns overlap, repeat or straddle blocks.
#include "search/occurrence_search.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <random>

namespace {

using ombrelis::Occurrences;

constexpr qsizetype Kept = 3;
// Places of a hundred bytes each, as sections would be.
int placeOf(qint64 offset)
{
    return int(offset / 100);
}

QList<Occurrences> plainOccurrences(const QByteArray &stream, const QList<QByteArray> &patterns)
{
    QList<Occurrences> all;
    for (const QByteArray &pattern : patterns) {
        Occurrences found;
        for (qsizetype at = stream.indexOf(pattern); at >= 0; at = stream.indexOf(pattern, at + 1)) {
            ++found.count;
            if (found.first.size() < Kept)
                found.first << at;
            ++found.perPlace[placeOf(at)];
        }
        all << found;
    }
    return all;
}

TEST(OccurrenceSearch, FindsEveryOccurrenceAsAPlainSearchDoes)
{
    std::mt19937 random(2026);
    const auto number = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 400; ++round) {
        QByteArray stream;
        for (int i = number(0, 2000); i > 0; --i)
            stream += "ab\0\xff"[number(0, 3)];
        QList<QByteArray> patterns;
        for (int p = number(1, 20); p > 0; --p) {
            const int length = number(1, 9);
            if (stream.size() > length && number(0, 1)) {
                patterns << stream.mid(number(0, int(stream.size()) - length), length);
            } else {
                QByteArray pattern;
                for (int i = 0; i < length; ++i)
                    pattern += "ab\0\xff"[number(0, 3)];
                patterns << pattern;
            }
        }
        patterns << patterns.first(); // the same pattern twice
        QBuffer device(&stream);
        device.open(QIODevice::ReadOnly);
        const qint64 blockSize = number(1, 500);
        const QList<Occurrences> found = ombrelis::OccurrenceSearch(patterns).every(device, Kept, placeOf, blockSize);
        const QList<Occurrences> expected = plainOccurrences(stream, patterns);
        ASSERT_EQ(found.size(), expected.size());
        for (qsizetype p = 0; p < found.size(); ++p) {
            ASSERT_EQ(found[p].count, expected[p].count) << "round " << round << ", pattern " << p;
            ASSERT_EQ(found[p].first, expected[p].first) << "round " << round << ", pattern " << p;
            ASSERT_EQ(found[p].perPlace, expected[p].perPlace) << "round " << round << ", pattern " << p;
        }
        ASSERT_EQ(device.pos(), stream.size()) << "round " << round;
    }
}

// A run of one byte holds a short pattern at nearly every offset: the
// count grows, the memory kept does not.
TEST(OccurrenceSearch, KeepsOnlyTheFirstOffsetsOfAPatternFoundEverywhere)
{
    QByteArray stream(100000, 'a');
    QBuffer device(&stream);
    device.open(QIODevice::ReadOnly);
    const QList<Occurrences> found = ombrelis::OccurrenceSearch({"aaaa"}).every(device, Kept);
    EXPECT_EQ(found.constFirst().count, 100000 - 3);
    EXPECT_EQ(found.constFirst().first, (QList<qint64>{0, 1, 2}));
    EXPECT_TRUE(found.constFirst().perPlace.isEmpty());
}

} // namespace
