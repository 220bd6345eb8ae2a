#include "search/aho_corasick.h"
#include "search/pattern_search.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace ombrelis {

namespace {

// Wu and Manber's search for many patterns at once. A window as long as the
// shortest pattern slides over the bytes; the last two bytes of the window
// say how far it may move without passing any pattern's start, which for
// long patterns in bytes unlike them is nearly the window's length: most
// bytes are never looked at. Where no move is allowed, the patterns whose
// window-long start ends with those two bytes are compared whole.
//
// Each move waits on the table lookup of the one before; several windows
// slide at once over parts of the bytes, so that their lookups overlap.
//
// A pattern found leaves the tables at the next block, so that the windows
// neither stop for it nor look at it again. Bytes that repeat the patterns'
// common start (a run of one byte, patterns that begin alike) would still
// make every window compare every pattern at length: past a budget of
// comparisons in a block, the automaton goes on instead, for a stretch of
// blocks that doubles each time the windows give up again.
class WuManberSearch final : public PatternSearch
{
public:
    explicit WuManberSearch(const std::vector<std::string> &patterns)
        : m_patterns(patterns)
    {
        std::vector<int> every(patterns.size());
        for (size_t id = 0; id < patterns.size(); ++id) {
            assert(!patterns[id].empty());
            every[id] = int(id);
            m_longest = std::max(m_longest, lengthOf(int(id)));
        }
        m_everyPattern = tablesOf(every);
    }

    std::vector<std::int64_t> firstOffsets(ByteSource &source, std::size_t blockSize) override
    {
        FirstOffsets found(m_patterns.size());
        if (m_patterns.empty())
            return found.offsets;
        Tables tables = m_everyPattern;
        std::size_t foundInTables = 0;
        std::optional<AhoCorasick> automaton;
        int automatonBlocks = 0; // still to search with the automaton
        int stretch = 1;         // how many it searches when the windows give up
        // The bytes not yet passed stay at the buffer's start, fewer than
        // the longest pattern; each block is read after them.
        const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(m_longest) + blockSize);
        std::ptrdiff_t kept = 0;
        std::int64_t keptOffset = 0;
        for (bool last = false; !last && found.missing > 0;) {
            const std::size_t read = source.read({buffer.get() + kept, blockSize});
            last = read == 0;
            const std::ptrdiff_t size = kept + std::ptrdiff_t(read);
            if (const std::size_t foundNow = m_patterns.size() - found.missing; foundNow > foundInTables) {
                tables = tablesOf(unfound(found));
                foundInTables = foundNow;
            }
            // The automaton has seen the bytes kept, unless it starts afresh.
            std::ptrdiff_t unscanned = kept;
            std::ptrdiff_t passed = 0;
            if (automatonBlocks == 0) {
                Scan scan{found, 0, ComparisonsPerByte * size + ComparisonsPerBlock};
                passed = search(tables, buffer.get(), size, keptOffset, last, scan);
                stretch = passed == GaveUp ? stretch : 1;
                if (passed == GaveUp) {
                    if (!automaton)
                        automaton.emplace(m_patterns);
                    // It starts where the windows were before the block:
                    // what they found in it stays if it comes first.
                    automaton->restart();
                    unscanned = 0;
                    automatonBlocks = stretch;
                    stretch = std::min(2 * stretch, MaxStretch);
                }
            }
            if (automatonBlocks > 0) {
                automaton->scan({buffer.get() + unscanned, size_t(size - unscanned)}, keptOffset + unscanned, found);
                --automatonBlocks;
                // Where an occurrence it has begun may start stays, however
                // small the blocks: the windows look there again once it
                // hands back.
                passed = last ? size : size - std::min(size, m_longest - 1);
            }
            kept = size - passed;
            std::memmove(buffer.get(), buffer.get() + passed, size_t(kept));
            keptOffset += passed;
        }
        return found.offsets;
    }

private:
    // A block's comparisons, counted in pattern bytes and patterns looked
    // at, past which the automaton is cheaper: far more than bytes unlike
    // the patterns ever cost, far less than a run of bytes like their
    // common start does.
    static constexpr std::int64_t ComparisonsPerByte = 32;
    static constexpr std::int64_t ComparisonsPerBlock = 64 * 1024;
    static constexpr int MaxStretch = 1024;
    static constexpr std::ptrdiff_t GaveUp = -1;

    // The window's length, how far each pair of bytes at its end lets it
    // move, and the patterns to compare where it may not move, by pair.
    struct Tables
    {
        std::ptrdiff_t shortest = 0;
        int blockBytes = 1;
        std::vector<std::uint8_t> shift;
        std::vector<int> firstCandidate;
        std::vector<int> candidates;

        int blockAt(const char *window) const
        {
            const int low = std::uint8_t(window[shortest - 1]);
            return blockBytes == 2 ? (std::uint8_t(window[shortest - 2]) << 8) | low : low;
        }
    };

    struct Scan
    {
        FirstOffsets &found;
        std::int64_t comparisons;
        std::int64_t budget;
    };

    std::vector<int> unfound(const FirstOffsets &found) const
    {
        std::vector<int> ids;
        for (size_t id = 0; id < m_patterns.size(); ++id) {
            if (found.offsets[id] < 0)
                ids.push_back(int(id));
        }
        return ids;
    }

    std::ptrdiff_t lengthOf(int id) const { return std::ptrdiff_t(m_patterns[size_t(id)].size()); }

    Tables tablesOf(const std::vector<int> &ids) const
    {
        Tables tables;
        tables.shortest = std::numeric_limits<std::ptrdiff_t>::max();
        for (const int id : ids)
            tables.shortest = std::min(tables.shortest, lengthOf(id));
        if (ids.empty())
            tables.shortest = m_longest;
        tables.blockBytes = tables.shortest >= 2 ? 2 : 1;
        const int blocks = tables.blockBytes == 2 ? 65536 : 256;
        const std::ptrdiff_t farthest = tables.shortest - tables.blockBytes + 1;
        tables.shift.assign(size_t(blocks), std::uint8_t(std::min<std::ptrdiff_t>(farthest, 255)));
        // The patterns of each block, one after the other: counted, then placed.
        tables.firstCandidate.assign(size_t(blocks) + 1, 0);
        for (const int id : ids) {
            const std::string &pattern = m_patterns[size_t(id)];
            for (std::ptrdiff_t end = tables.blockBytes - 1; end < tables.shortest; ++end) {
                const int block = tables.blockBytes == 2
                    ? (std::uint8_t(pattern[size_t(end - 1)]) << 8) | std::uint8_t(pattern[size_t(end)])
                    : std::uint8_t(pattern[size_t(end)]);
                const std::ptrdiff_t shift = std::min<std::ptrdiff_t>(tables.shortest - 1 - end, 255);
                tables.shift[size_t(block)] = std::min(tables.shift[size_t(block)], std::uint8_t(shift));
            }
            ++tables.firstCandidate[size_t(tables.blockAt(pattern.data())) + 1];
        }
        for (int block = 0; block < blocks; ++block)
            tables.firstCandidate[size_t(block) + 1] += tables.firstCandidate[size_t(block)];
        std::vector<int> placed(tables.firstCandidate.begin(), tables.firstCandidate.end() - 1);
        tables.candidates.resize(ids.size());
        for (const int id : ids)
            tables.candidates[size_t(placed[size_t(tables.blockAt(m_patterns[size_t(id)].data()))]++)] = id;
        return tables;
    }

    // Slides the windows over bytes[0, size), whose first byte is at offset
    // in the stream; returns how many bytes they passed, or GaveUp past the
    // scan's budget of comparisons. Unless this is the last of the stream,
    // it stops where the longest pattern would not fit, so that every
    // comparison has the bytes it needs.
    std::ptrdiff_t search(const Tables &tables, const char *bytes, std::ptrdiff_t size, std::int64_t offset, bool last,
                          Scan &scan) const
    {
        constexpr int Lanes = 4;
        const std::ptrdiff_t limit = size - (last ? tables.shortest : m_longest);
        if (limit < 0)
            return 0;
        // Lane k examines the windows that start in [k * part, (k + 1) * part).
        const std::ptrdiff_t part = limit / Lanes + 1;
        std::ptrdiff_t start[Lanes];
        std::ptrdiff_t end[Lanes];
        for (int k = 0; k < Lanes; ++k) {
            start[k] = std::min(k * part, limit + 1);
            end[k] = std::min((k + 1) * part, limit + 1);
        }
        // While every lane runs and every window may move on, the lanes move
        // together without a branch between them; else one step at a time.
        for (bool moving = true; moving;) {
            while (start[0] < end[0] && start[1] < end[1] && start[2] < end[2] && start[3] < end[3]) {
                std::uint8_t shift[Lanes];
                for (int k = 0; k < Lanes; ++k)
                    shift[k] = tables.shift[size_t(tables.blockAt(bytes + start[k]))];
                if ((shift[0] == 0) | (shift[1] == 0) | (shift[2] == 0) | (shift[3] == 0))
                    break;
                for (int k = 0; k < Lanes; ++k)
                    start[k] += shift[k];
            }
            moving = false;
            for (int k = 0; k < Lanes; ++k) {
                if (start[k] < end[k]) {
                    moving = true;
                    start[k] = step(tables, bytes, size, start[k], offset, scan);
                }
            }
            if (scan.comparisons > scan.budget)
                return GaveUp;
        }
        return std::min(start[Lanes - 1], size);
    }

    // The window at start moved on, after comparing the patterns it may
    // start with.
    std::ptrdiff_t step(const Tables &tables, const char *bytes, std::ptrdiff_t size, std::ptrdiff_t start,
                        std::int64_t offset, Scan &scan) const
    {
        const int block = tables.blockAt(bytes + start);
        if (const std::uint8_t shift = tables.shift[size_t(block)])
            return start + shift;
        for (int i = tables.firstCandidate[size_t(block)]; i < tables.firstCandidate[size_t(block) + 1]; ++i)
            compare(tables.candidates[size_t(i)], bytes, size, start, offset, scan);
        return start + 1;
    }

    // The lanes do not meet windows in order: the earliest of a pattern's
    // occurrences in a block is kept.
    void compare(int id, const char *bytes, std::ptrdiff_t size, std::ptrdiff_t start, std::int64_t offset,
                 Scan &scan) const
    {
        const std::string &pattern = m_patterns[size_t(id)];
        const std::int64_t at = offset + start;
        // Passing over a pattern found in this block costs too.
        ++scan.comparisons;
        if (scan.found.has(size_t(id), at) || start + lengthOf(id) > size)
            return;
        scan.comparisons += lengthOf(id);
        if (std::memcmp(bytes + start, pattern.data(), pattern.size()) == 0)
            scan.found.record(size_t(id), at);
    }

    std::vector<std::string> m_patterns;
    std::ptrdiff_t m_longest = 0;
    Tables m_everyPattern;
};

} // namespace

std::unique_ptr<PatternSearch> makePatternSearch(const std::vector<std::string> &patterns)
{
    return std::make_unique<WuManberSearch>(patterns);
}

} // namespace ombrelis
