#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ombrelis {

// The first offset found so far of each pattern, -1 for none, and how many
// are still to find. A search may meet a pattern's occurrences out of
// order: the earliest is kept.
struct FirstOffsets
{
    explicit FirstOffsets(std::size_t patterns)
        : offsets(patterns, -1)
        , missing(patterns)
    {
    }

    bool has(std::size_t id, std::int64_t at) const { return offsets[id] >= 0 && offsets[id] <= at; }

    void record(std::size_t id, std::int64_t at)
    {
        if (offsets[id] < 0)
            --missing;
        if (offsets[id] < 0 || at < offsets[id])
            offsets[id] = at;
    }

    std::vector<std::int64_t> offsets;
    std::size_t missing;
};

} // namespace ombrelis
