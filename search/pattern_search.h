#pragma once

#include "search/byte_source.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ombrelis {

// Where each of many byte patterns first occurs in what a source yields,
// all the patterns searched in one pass over blocks read in turn: memory
// stays that of one block, and the time barely grows with their number.
class PatternSearch
{
public:
    static constexpr std::size_t DefaultBlockSize = 96 * 1024;

    virtual ~PatternSearch() = default;

    // The byte offset of each pattern's first occurrence (of its first
    // byte), -1 where it does not occur. Reading stops once every pattern
    // has been found. What the source throws passes through.
    virtual std::vector<std::int64_t> firstOffsets(ByteSource &source, std::size_t blockSize = DefaultBlockSize) = 0;
};

// Patterns must not be empty. The search skips most bytes; where the bytes
// so resemble the patterns that it would compare them at length again and
// again, it goes on with makeAutomatonSearch's, so that its time stays in
// proportion to the bytes read.
std::unique_ptr<PatternSearch> makePatternSearch(const std::vector<std::string> &patterns);

// The same search by an automaton that takes at most two steps a byte on
// average: slower on most bytes, never slower on any.
std::unique_ptr<PatternSearch> makeAutomatonSearch(const std::vector<std::string> &patterns);

} // namespace ombrelis
