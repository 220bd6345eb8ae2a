#pragma once

#include "core/first_offsets.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <vector>

namespace ombrelis {

// Aho and Corasick's automaton of many byte patterns: one step a byte, so
// that its time depends on the number of bytes only, never on how much they
// resemble the patterns. Each node keeps one edge, the one that leads to it,
// in its parent's list of children, so that memory stays a few bytes a
// pattern byte however many patterns there are.
class AhoCorasick
{
public:
    // Patterns must not be empty.
    explicit AhoCorasick(const QList<QByteArray> &patterns);

    // Goes on over bytes whose first is at offset in the stream, from where
    // the previous call stopped, recording in found where each pattern
    // starts.
    void scan(const char *bytes, qsizetype size, qint64 offset, FirstOffsets &found);

private:
    static constexpr int None = -1;
    static constexpr int Root = 0;

    int child(int node, quint8 byte) const;
    int addChild(int parent, quint8 byte);
    int next(int node, quint8 byte) const;
    void linkFailures();
    void reportAt(int node, qint64 end, FirstOffsets &found);
    void record(int node, qint64 end, FirstOffsets &found);
    int liveOutput(int node);

    struct Node
    {
        int firstChild = None;
        int nextSibling = None;
        int failure = Root;
        int output = None;       // the longest suffix node where a pattern not yet found ends
        int firstPattern = None; // the patterns that end here, through m_nextPattern
        quint8 byte = 0;
        bool found = false;      // every pattern ending here has been found
    };

    std::vector<Node> m_nodes;
    std::vector<int> m_nextPattern;
    std::vector<int> m_patternLength;
    std::array<int, 256> m_rootNext{};
    int m_state = Root;
};

} // namespace ombrelis
