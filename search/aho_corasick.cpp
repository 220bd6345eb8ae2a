#include "search/aho_corasick.h"

#include "search/occurrence_search.h"
#include "search/pattern_search.h"

#include <algorithm>
#include <cassert>
#include <numeric>

namespace ombrelis {

AhoCorasick::AhoCorasick(const std::vector<std::string> &patterns)
    : m_nextPattern(patterns.size(), None)
    , m_patternLength(patterns.size(), 0)
{
    std::vector<int> parents;
    buildTrie(patterns, parents);
    layOutChildren(parents);
    linkFailures();
}

// Patterns taken in sorted order: each shares its start with the one before
// for as long as they agree, and every node's children are made in the
// order of their bytes.
void AhoCorasick::buildTrie(const std::vector<std::string> &patterns, std::vector<int> &parents)
{
    std::vector<int> order(patterns.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return patterns[size_t(a)] < patterns[size_t(b)]; });
    m_nodes.emplace_back();
    m_bytes.push_back(0);
    parents.push_back(None);
    std::vector<int> path{Root}; // the nodes of the previous pattern, by depth
    std::string_view previous;
    for (const int id : order) {
        const std::string &pattern = patterns[size_t(id)];
        assert(!pattern.empty());
        const auto differs = std::mismatch(pattern.cbegin(), pattern.cend(), previous.cbegin(), previous.cend()).first;
        path.resize(size_t(differs - pattern.cbegin()) + 1);
        for (auto byte = differs; byte != pattern.cend(); ++byte) {
            parents.push_back(path.back());
            path.push_back(int(m_nodes.size()));
            m_nodes.emplace_back();
            m_bytes.push_back(std::uint8_t(*byte));
        }
        m_nextPattern[size_t(id)] = m_nodes[size_t(path.back())].firstPattern;
        m_nodes[size_t(path.back())].firstPattern = id;
        m_patternLength[size_t(id)] = int(pattern.size());
        previous = pattern;
    }
}

// Numbers the nodes breadth first, children in the order of their bytes:
// each node's children then follow one another, and only where they start
// needs keeping.
void AhoCorasick::layOutChildren(const std::vector<int> &parents)
{
    const size_t count = m_nodes.size();
    std::vector<int> start(count + 1, 0);
    for (size_t node = 1; node < count; ++node)
        ++start[size_t(parents[node]) + 1];
    for (size_t node = 0; node < count; ++node)
        start[node + 1] += start[node];
    std::vector<int> children(count - 1);
    std::vector<int> filled(start.begin(), start.end() - 1);
    for (size_t node = 1; node < count; ++node)
        children[size_t(filled[size_t(parents[node])]++)] = int(node);

    std::vector<int> order{Root};
    order.reserve(count);
    for (size_t i = 0; i < order.size(); ++i) {
        const size_t node = size_t(order[i]);
        order.insert(order.end(), children.begin() + start[node], children.begin() + start[node + 1]);
    }
    std::vector<Node> nodes(count);
    std::vector<std::uint8_t> bytes(count);
    m_firstChild.assign(count + 1, 0);
    int firstChild = 1;
    for (size_t number = 0; number < count; ++number) {
        const size_t node = size_t(order[number]);
        nodes[number] = m_nodes[node];
        bytes[number] = m_bytes[node];
        m_firstChild[number] = firstChild;
        firstChild += start[node + 1] - start[node];
    }
    m_firstChild[count] = firstChild;
    m_nodes = std::move(nodes);
    m_bytes = std::move(bytes);
    m_rootNext.fill(Root);
    for (int c = m_firstChild[Root]; c < m_firstChild[Root + 1]; ++c)
        m_rootNext[m_bytes[size_t(c)]] = c;
}

// In the order of the numbers, which is breadth first: every shorter node
// is linked before a longer one needs it.
void AhoCorasick::linkFailures()
{
    for (size_t node = 0; node < m_nodes.size(); ++node) {
        for (int c = m_firstChild[node]; c < m_firstChild[node + 1]; ++c) {
            Node &added = m_nodes[size_t(c)];
            added.failure = node == Root ? Root : next(m_nodes[node].failure, m_bytes[size_t(c)]);
            const Node &failure = m_nodes[size_t(added.failure)];
            added.output = failure.firstPattern != None ? added.failure : failure.output;
        }
    }
}

int AhoCorasick::child(int node, std::uint8_t byte) const
{
    const auto first = m_bytes.cbegin() + m_firstChild[size_t(node)];
    const auto last = m_bytes.cbegin() + m_firstChild[size_t(node) + 1];
    const auto found = std::lower_bound(first, last, byte);
    return found != last && *found == byte ? int(found - m_bytes.cbegin()) : None;
}

// Where the automaton goes from node on byte: the child, or else the child
// of the longest suffix that has one.
int AhoCorasick::next(int node, std::uint8_t byte) const
{
    for (; node != Root; node = m_nodes[size_t(node)].failure) {
        const int found = child(node, byte);
        if (found != None)
            return found;
    }
    return m_rootNext[byte];
}

void AhoCorasick::scan(std::string_view bytes, std::int64_t offset, FirstOffsets &found)
{
    int state = m_state;
    for (size_t i = 0; i < bytes.size(); ++i) {
        state = next(state, std::uint8_t(bytes[i]));
        const Node &node = m_nodes[size_t(state)];
        if (node.output != None || (node.firstPattern != None && !node.found))
            reportAt(state, offset + std::int64_t(i), found);
    }
    m_state = state;
}

// No node is ever marked found here: every output link stays as built,
// and each pattern that ends at a byte is met once there.
void AhoCorasick::scanEvery(std::string_view bytes, std::int64_t offset, EveryOccurrence &found)
{
    int state = m_state;
    for (size_t i = 0; i < bytes.size(); ++i) {
        state = next(state, std::uint8_t(bytes[i]));
        const int first = m_nodes[size_t(state)].firstPattern != None ? state : m_nodes[size_t(state)].output;
        for (int node = first; node != None; node = m_nodes[size_t(node)].output) {
            for (int id = m_nodes[size_t(node)].firstPattern; id != None; id = m_nextPattern[size_t(id)])
                found.record(size_t(id), offset + std::int64_t(i) - m_patternLength[size_t(id)] + 1);
        }
    }
    m_state = state;
}

// Every pattern not yet found that ends at the byte at end: those of node
// and of its suffixes. A node whose patterns are found is passed over from
// then on, so that no occurrence is walked to twice.
void AhoCorasick::reportAt(int node, std::int64_t end, FirstOffsets &found)
{
    if (m_nodes[size_t(node)].firstPattern != None && !m_nodes[size_t(node)].found)
        record(node, end, found);
    for (int output = liveOutput(node); output != None; output = liveOutput(output))
        record(output, end, found);
}

void AhoCorasick::record(int node, std::int64_t end, FirstOffsets &found)
{
    for (int id = m_nodes[size_t(node)].firstPattern; id != None; id = m_nextPattern[size_t(id)])
        found.record(size_t(id), end - m_patternLength[size_t(id)] + 1);
    m_nodes[size_t(node)].found = true;
}

int AhoCorasick::liveOutput(int node)
{
    int output = m_nodes[size_t(node)].output;
    while (output != None && m_nodes[size_t(output)].found)
        output = m_nodes[size_t(output)].output;
    m_nodes[size_t(node)].output = output;
    return output;
}

namespace {

class AutomatonSearch final : public PatternSearch
{
public:
    explicit AutomatonSearch(const std::vector<std::string> &patterns)
        : m_patterns(patterns)
    {
    }

    std::vector<std::int64_t> firstOffsets(ByteSource &source, std::size_t blockSize) override
    {
        FirstOffsets found(m_patterns.size());
        AhoCorasick automaton(m_patterns);
        const auto buffer = std::make_unique_for_overwrite<char[]>(blockSize);
        for (std::int64_t offset = 0; found.missing > 0;) {
            const std::size_t read = source.read({buffer.get(), blockSize});
            if (read == 0)
                break;
            automaton.scan({buffer.get(), read}, offset, found);
            offset += std::int64_t(read);
        }
        return found.offsets;
    }

private:
    std::vector<std::string> m_patterns;
};

} // namespace

std::unique_ptr<PatternSearch> makeAutomatonSearch(const std::vector<std::string> &patterns)
{
    return std::make_unique<AutomatonSearch>(patterns);
}

} // namespace ombrelis
