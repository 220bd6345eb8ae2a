#pragma once

#include "search/pattern_search.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ombrelis {

// How often a pattern occurs, and the offsets of its first occurrences.
struct Occurrences
{
    std::int64_t count = 0;
    std::vector<std::int64_t> first;      // in order, at most as many as asked
    std::map<int, std::int64_t> perPlace; // how many at each place the search was told of
};

// Where in a program an offset lies, as a number: see ProgramLayout::placeAt.
using PlaceOf = std::function<int(std::int64_t)>;

// Where a search records every occurrence: memory stays that of the
// offsets kept, however often the patterns occur.
class EveryOccurrence
{
public:
    EveryOccurrence(std::size_t patterns, std::size_t kept, PlaceOf placeOf = {})
        : m_found(patterns)
        , m_kept(kept)
        , m_placeOf(std::move(placeOf))
    {
    }

    void record(std::size_t id, std::int64_t at)
    {
        Occurrences &occurrences = m_found[id];
        ++occurrences.count;
        if (occurrences.first.size() < m_kept)
            occurrences.first.push_back(at);
        if (m_placeOf)
            ++occurrences.perPlace[m_placeOf(at)];
    }

    const std::vector<Occurrences> &found() const { return m_found; }

private:
    std::vector<Occurrences> m_found;
    std::size_t m_kept;
    PlaceOf m_placeOf;
};

// Every occurrence of each pattern in what a source yields, read to its
// end in one pass over blocks, by an automaton whose time stays in
// proportion to the bytes read and the occurrences met.
class OccurrenceSearch final : public PatternSearch
{
public:
    // Patterns must not be empty.
    explicit OccurrenceSearch(const std::vector<std::string> &patterns)
        : m_patterns(patterns)
    {
    }

    // The count and the first offsets, up to kept, of each pattern, and
    // how many lie at each place placeOf tells. What the source throws
    // passes through.
    std::vector<Occurrences> every(ByteSource &source, std::size_t kept, const PlaceOf &placeOf = {},
                                   std::size_t blockSize = DefaultBlockSize);

    std::vector<std::int64_t> firstOffsets(ByteSource &source, std::size_t blockSize = DefaultBlockSize) override;

private:
    std::vector<std::string> m_patterns;
};

} // namespace ombrelis
