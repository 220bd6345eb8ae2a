// Every occurrence of many patterns against the plainest search there is,
// on random streams read in random blocks: the same count, first offsets
// and places, however the patterns overlap, repeat or straddle blocks.
#include "search/occurrence_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using ombrelis::Occurrences;

constexpr std::size_t Kept = 3;
// Places of a hundred bytes each, as sections would be.
int placeOf(std::int64_t offset)
{
    return int(offset / 100);
}

std::vector<Occurrences> plainOccurrences(const std::string &stream, const std::vector<std::string> &patterns)
{
    std::vector<Occurrences> all;
    for (const std::string &pattern : patterns) {
        Occurrences found;
        for (std::size_t at = stream.find(pattern); at != std::string::npos; at = stream.find(pattern, at + 1)) {
            ++found.count;
            if (found.first.size() < Kept)
                found.first.push_back(std::int64_t(at));
            ++found.perPlace[placeOf(std::int64_t(at))];
        }
        all.push_back(found);
    }
    return all;
}

TEST(OccurrenceSearch, FindsEveryOccurrenceAsAPlainSearchDoes)
{
    std::mt19937 random(2026);
    const auto number = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 400; ++round) {
        std::string stream;
        for (int i = number(0, 2000); i > 0; --i)
            stream += "ab\0\xff"[number(0, 3)];
        std::vector<std::string> patterns;
        for (int p = number(1, 20); p > 0; --p) {
            const int length = number(1, 9);
            if (std::ssize(stream) > length && number(0, 1)) {
                patterns.push_back(stream.substr(size_t(number(0, int(stream.size()) - length)), size_t(length)));
            } else {
                std::string pattern;
                for (int i = 0; i < length; ++i)
                    pattern += "ab\0\xff"[number(0, 3)];
                patterns.push_back(pattern);
            }
        }
        patterns.push_back(patterns.front()); // the same pattern twice
        ombrelis::MemoryBytes device(stream);
        const std::size_t blockSize = size_t(number(1, 500));
        const std::vector<Occurrences> found
            = ombrelis::OccurrenceSearch(patterns).every(device, Kept, placeOf, blockSize);
        const std::vector<Occurrences> expected = plainOccurrences(stream, patterns);
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t p = 0; p < found.size(); ++p) {
            ASSERT_EQ(found[p].count, expected[p].count) << "round " << round << ", pattern " << p;
            ASSERT_EQ(found[p].first, expected[p].first) << "round " << round << ", pattern " << p;
            ASSERT_EQ(found[p].perPlace, expected[p].perPlace) << "round " << round << ", pattern " << p;
        }
        ASSERT_EQ(device.position(), stream.size()) << "round " << round;
    }
}

// A run of one byte holds a short pattern at nearly every offset: the
// count grows, the memory kept does not.
TEST(OccurrenceSearch, KeepsOnlyTheFirstOffsetsOfAPatternFoundEverywhere)
{
    const std::string stream(100000, 'a');
    ombrelis::MemoryBytes device(stream);
    const std::vector<Occurrences> found = ombrelis::OccurrenceSearch({"aaaa"}).every(device, Kept);
    EXPECT_EQ(found.front().count, 100000 - 3);
    EXPECT_EQ(found.front().first, (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_TRUE(found.front().perPlace.empty());
}

} // namespace
