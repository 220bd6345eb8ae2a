#pragma once

#include "search/first_offsets.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ombrelis {

class EveryOccurrence;

// Aho and Corasick's automaton of many byte patterns. Each byte moves it
// forward once and back along failure links at most as often as it moved
// forward before, so that over a stream it takes at most two steps a byte
// on average: its time depends on the number of bytes only, never on how
// much they resemble the patterns. A node's children lie side by side, sorted by
// their byte, and are found by halving: memory stays a few dozen bytes a
// pattern byte however many patterns there are, and no step looks at more
// than eight of a node's children.
class AhoCorasick
{
public:
    // Patterns must not be empty.
    explicit AhoCorasick(const std::vector<std::string> &patterns);

    // Goes on over bytes whose first is at offset in the stream, from where
    // the previous call stopped, recording in found where each pattern
    // starts.
    void scan(std::string_view bytes, std::int64_t offset, FirstOffsets &found);
    // The same, recording every occurrence of every pattern, in the order
    // they end. An automaton used so is never used by scan.
    void scanEvery(std::string_view bytes, std::int64_t offset, EveryOccurrence &found);
    // The next scan starts afresh, as at the start of a stream.
    void restart() { m_state = Root; }

private:
    static constexpr int None = -1;
    static constexpr int Root = 0;

    void buildTrie(const std::vector<std::string> &patterns, std::vector<int> &parents);
    void layOutChildren(const std::vector<int> &parents);
    void linkFailures();
    int child(int node, std::uint8_t byte) const;
    int next(int node, std::uint8_t byte) const;
    void reportAt(int node, std::int64_t end, FirstOffsets &found);
    void record(int node, std::int64_t end, FirstOffsets &found);
    int liveOutput(int node);

    struct Node
    {
        int failure = Root;
        int output = None;       // the longest suffix node where a pattern not yet found ends
        int firstPattern = None; // the patterns that end here, through m_nextPattern
        bool found = false;      // every pattern ending here has been found
    };

    std::vector<Node> m_nodes;
    std::vector<std::uint8_t> m_bytes;      // the byte that leads to each node
    std::vector<int> m_firstChild;    // node n's children are m_firstChild[n] to m_firstChild[n + 1]
    std::vector<int> m_nextPattern;
    std::vector<int> m_patternLength;
    std::array<int, 256> m_rootNext{};
    int m_state = Root;
};

} // namespace ombrelis
