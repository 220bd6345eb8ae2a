// The search of --check-binary against the plainest search there is, on
// random streams read in random blocks: the same first offset for every
// pattern, however the patterns overlap, repeat, straddle two blocks or
// outgrow them.
#include "search/occurrence_search.h"
#include "search/pattern_search.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Offsets = std::vector<std::int64_t>;
using Patterns = std::vector<std::string>;
using Maker = std::function<std::unique_ptr<ombrelis::PatternSearch>(const Patterns &)>;

// Patterns from a small alphabet, so that they overlap and recur, some cut
// from the stream, some made up; lengths from one byte up.
struct Case
{
    std::string stream;
    Patterns patterns;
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
        // Some longer than any block.
        const int length = number(0, 9) == 0 ? number(shortest, 1000) : number(shortest, shortest + 12);
        std::string pattern;
        if (std::ssize(c.stream) > length && number(0, 1)) {
            pattern = c.stream.substr(size_t(number(0, int(c.stream.size()) - length)), size_t(length));
        } else {
            for (int i = 0; i < length; ++i)
                pattern += byte();
        }
        c.patterns.push_back(pattern);
    }
    if (number(0, 2) == 0)
        c.patterns.push_back(c.patterns.front()); // the same pattern twice
    return c;
}

Offsets plainFirstOffsets(const Case &c)
{
    Offsets offsets;
    for (const std::string &pattern : c.patterns) {
        const std::size_t at = c.stream.find(pattern);
        offsets.push_back(at == std::string::npos ? -1 : std::int64_t(at));
    }
    return offsets;
}

Offsets searched(const Case &c, std::size_t blockSize, const Maker &make)
{
    ombrelis::MemoryBytes stream(c.stream);
    return make(c.patterns)->firstOffsets(stream, blockSize);
}

struct Search
{
    const char *what;
    Maker make;
};

void PrintTo(const Search &search, std::ostream *os)
{
    *os << search.what;
}

class EverySearch : public testing::TestWithParam<Search>
{
};

TEST_P(EverySearch, FindsTheFirstOffsetOfEveryPatternAsAPlainSearchDoes)
{
    std::mt19937 random(2026);
    for (int round = 0; round < 500; ++round) {
        Case c = randomCase(random);
        const std::size_t blockSize = std::size_t(std::uniform_int_distribution<int>(1, 700)(random));
        ASSERT_EQ(searched(c, blockSize, GetParam().make), plainFirstOffsets(c))
            << "round " << round << ", blocks of " << blockSize;
    }
}

INSTANTIATE_TEST_SUITE_P(PatternSearch, EverySearch,
                         testing::Values(Search{"skipping", ombrelis::makePatternSearch},
                                         Search{"automaton", ombrelis::makeAutomatonSearch},
                                         Search{"every occurrence",
                                                [](const Patterns &patterns)
                                                    -> std::unique_ptr<ombrelis::PatternSearch> {
                                                    return std::make_unique<ombrelis::OccurrenceSearch>(patterns);
                                                }}),
                         NameFromWhat());

// Padding of one byte and patterns that begin with a long run of it: every
// window would compare every pattern at length, so the automaton takes over
// within a block whose windows may already have found occurrences, and goes
// on over the blocks that follow.
TEST(PatternSearch, BytesLikeEveryPatternsStartAreSearchedToTheEnd)
{
    Case c;
    for (int n = 0; n < 300; ++n)
        c.patterns.push_back(std::string(200, 'z') + std::to_string(1000 + n));
    c.patterns.insert(c.patterns.end(), {"zzzz", "xyz", "z9"});
    c.stream = "z9" + std::string(50000, 'z') + "xyz" + c.patterns[7] + std::string(20000, 'z') + "z9"
               + c.patterns[299] + c.patterns[7] + std::string(300000, 'z') + c.patterns[150] + "z";
    EXPECT_EQ(searched(c, 64 * 1024, ombrelis::makePatternSearch), plainFirstOffsets(c));
    EXPECT_EQ(searched(c, 4096, ombrelis::makePatternSearch), plainFirstOffsets(c));
}

// Patterns that begin with part of a run of one byte, each planted once
// after such a run, between stretches of other bytes: the search hands over
// to the automaton on each run and comes back after it. Each tail is too
// long to occur by chance, so that every first offset falls somewhere else
// in the stream.
struct Runs
{
    int shortestRun;
    int longestRun;
    int fewestPatterns;
    int mostPatterns;
    int longestGap;     // the run before a planted pattern
    int mostOtherBytes; // the stretch after it
};

Case runsCase(std::mt19937 &random, const Runs &shape)
{
    const auto number = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto other = [&] { return "ab\0\xff"[number(0, 3)]; };
    Case c;
    const std::string run(size_t(number(shape.shortestRun, shape.longestRun)), 'z');
    for (int p = number(shape.fewestPatterns, shape.mostPatterns); p > 0; --p) {
        std::string pattern = run.substr(0, size_t(number(1, int(run.size()))));
        for (int i = number(8, 12); i > 0; --i)
            pattern += other();
        c.patterns.push_back(pattern);
    }
    Patterns plants = c.patterns;
    std::shuffle(plants.begin(), plants.end(), random);
    for (const std::string &plant : plants) {
        c.stream += std::string(size_t(number(1, shape.longestGap)), 'z') + plant;
        for (int i = number(0, shape.mostOtherBytes); i > 0; --i)
            c.stream += other();
    }
    return c;
}

// Again and again, across blocks of every size.
TEST(PatternSearch, HandsOverAndComesBackWithoutMissingAnOccurrence)
{
    std::mt19937 random(17);
    const auto number = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 20; ++round) {
        Case c = runsCase(random, {20, 60, 40, 80, 20000, 3000});
        const std::size_t blockSize = size_t(number(1, 3) == 1 ? number(1, 2000) : number(2000, 70000));
        ASSERT_EQ(searched(c, blockSize, ombrelis::makePatternSearch), plainFirstOffsets(c))
            << "round " << round << ", blocks of " << blockSize;
    }
}

// Patterns of hundreds of bytes read in blocks mostly shorter than them: the
// automaton often hands back in the middle of an occurrence that began
// blocks before, which the windows must then still see.
TEST(PatternSearch, HandsBackWithinAnOccurrenceLongerThanItsBlocks)
{
    std::mt19937 random(29);
    const auto number = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 50; ++round) {
        Case c = runsCase(random, {100, 300, 10, 30, 1000, 1000});
        const int longest = int(std::ranges::max(c.patterns, {}, [](const std::string &p) { return p.size(); }).size());
        const std::size_t blockSize = size_t(number(0, 3) == 0 ? number(longest, 70000) : number(1, longest));
        ASSERT_EQ(searched(c, blockSize, ombrelis::makePatternSearch), plainFirstOffsets(c))
            << "round " << round << ", blocks of " << blockSize;
    }
}

TEST(PatternSearch, StopsReadingOnceEveryPatternIsFound)
{
    const std::string bytes = "xabzz" + std::string(100, 'y');
    ombrelis::MemoryBytes stream(bytes);
    EXPECT_EQ(ombrelis::makePatternSearch({"ab", "b"})->firstOffsets(stream, 4), (Offsets{1, 2}));
    EXPECT_LT(stream.position(), 20u);
}

} // namespace
