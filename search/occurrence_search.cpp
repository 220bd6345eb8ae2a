/*
 * Hands each block read from a source, with its stream offset, to the automaton, which records
 * every occurrence; firstOffsets keeps only each pattern's earliest.
 */
#include "search/occurrence_search.h"

#include "search/aho_corasick.h"

#include <memory>

namespace ombrelis {

std::vector<Occurrences> OccurrenceSearch::every(ByteSource &source, std::size_t kept, const PlaceOf &placeOf,
                                                 std::size_t blockSize)
{
    EveryOccurrence found(m_patterns.size(), kept, placeOf);
    // With no patterns the source is never read, and the result is empty.
    if (m_patterns.empty())
        return found.found();
    AhoCorasick automaton(m_patterns);
    const auto buffer = std::make_unique_for_overwrite<char[]>(blockSize);
    for (std::int64_t offset = 0;;) {
        const std::size_t read = source.read({buffer.get(), blockSize});
        if (read == 0)
            break;
        automaton.scanEvery({buffer.get(), read}, offset, found);
        // Offsets count from the stream's start, so blocks of 4 bytes start at 0, 4, 8.
        offset += std::int64_t(read);
    }
    return found.found();
}

// Reads to the end: every occurrence is counted.
std::vector<std::int64_t> OccurrenceSearch::firstOffsets(ByteSource &source, std::size_t blockSize)
{
    std::vector<std::int64_t> offsets;
    // One kept offset per pattern, and no place function, so perPlace stays empty.
    for (const Occurrences &occurrences : every(source, 1, {}, blockSize))
        offsets.push_back(occurrences.first.empty() ? -1 : occurrences.first.front());
    return offsets;
}

} // namespace ombrelis
