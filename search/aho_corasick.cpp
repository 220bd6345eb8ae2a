#include "search/aho_corasick.h"

#include "search/occurrence_search.h"
#include "search/pattern_search.h"

#include <QIODevice>

#include <algorithm>
#include <numeric>

namespace ombrelis {

AhoCorasick::AhoCorasick(const QList<QByteArray> &patterns)
    : m_nextPattern(size_t(patterns.size()), None)
    , m_patternLength(size_t(patterns.size()), 0)
{
    std::vector<int> parents;
    buildTrie(patterns, parents);
    layOutChildren(parents);
    linkFailures();
}

// Patterns taken in sorted order: each shares its start with the one before
// for as long as they agree, and every node's children are made in the
// order of their bytes.
void AhoCorasick::buildTrie(const QList<QByteArray> &patterns, std::vector<int> &parents)
{
    std::vector<int> order(size_t(patterns.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return patterns[a] < patterns[b]; });
    m_nodes.emplace_back();
    m_bytes.push_back(0);
    parents.push_back(None);
    std::vector<int> path{Root}; // the nodes of the previous pattern, by depth
    QByteArrayView previous;
    for (const int id : order) {
        const QByteArray &pattern = patterns[id];
        Q_ASSERT(!pattern.isEmpty());
        const auto differs = std::mismatch(pattern.cbegin(), pattern.cend(), previous.cbegin(), previous.cend()).first;
        path.resize(size_t(differs - pattern.cbegin()) + 1);
        for (auto byte = differs; byte != pattern.cend(); ++byte) {
            parents.push_back(path.back());
            path.push_back(int(m_nodes.size()));
            m_nodes.emplace_back();
            m_bytes.push_back(quint8(*byte));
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
    std::vector<quint8> bytes(count);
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

int AhoCorasick::child(int node, quint8 byte) const
{
    const auto first = m_bytes.cbegin() + m_firstChild[size_t(node)];
    const auto last = m_bytes.cbegin() + m_firstChild[size_t(node) + 1];
    const auto found = std::lower_bound(first, last, byte);
    return found != last && *found == byte ? int(found - m_bytes.cbegin()) : None;
}

// Where the automaton goes from node on byte: the child, or else the child
// of the longest suffix that has one.
int AhoCorasick::next(int node, quint8 byte) const
{
    for (; node != Root; node = m_nodes[size_t(node)].failure) {
        const int found = child(node, byte);
        if (found != None)
            return found;
    }
    return m_rootNext[byte];
}

void AhoCorasick::scan(const char *bytes, qsizetype size, qint64 offset, FirstOffsets &found)
{
    int state = m_state;
    for (qsizetype i = 0; i < size; ++i) {
        state = next(state, quint8(bytes[i]));
        const Node &node = m_nodes[size_t(state)];
        if (node.output != None || (node.firstPattern != None && !node.found))
            reportAt(state, offset + i, found);
    }
    m_state = state;
}

// No node is ever marked found here: every output link stays as built,
// and each pattern that ends at a byte is met once there.
void AhoCorasick::scanEvery(const char *bytes, qsizetype size, qint64 offset, EveryOccurrence &found)
{
    int state = m_state;
    for (qsizetype i = 0; i < size; ++i) {
        state = next(state, quint8(bytes[i]));
        const int first = m_nodes[size_t(state)].firstPattern != None ? state : m_nodes[size_t(state)].output;
        for (int node = first; node != None; node = m_nodes[size_t(node)].output) {
            for (int id = m_nodes[size_t(node)].firstPattern; id != None; id = m_nextPattern[size_t(id)])
                found.record(id, offset + i - m_patternLength[size_t(id)] + 1);
        }
    }
    m_state = state;
}

// Every pattern not yet found that ends at the byte at end: those of node
// and of its suffixes. A node whose patterns are found is passed over from
// then on, so that no occurrence is walked to twice.
void AhoCorasick::reportAt(int node, qint64 end, FirstOffsets &found)
{
    if (m_nodes[size_t(node)].firstPattern != None && !m_nodes[size_t(node)].found)
        record(node, end, found);
    for (int output = liveOutput(node); output != None; output = liveOutput(output))
        record(output, end, found);
}

void AhoCorasick::record(int node, qint64 end, FirstOffsets &found)
{
    for (int id = m_nodes[size_t(node)].firstPattern; id != None; id = m_nextPattern[size_t(id)])
        found.record(id, end - m_patternLength[size_t(id)] + 1);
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
    explicit AutomatonSearch(const QList<QByteArray> &patterns)
        : m_patterns(patterns)
    {
    }

    QList<qint64> firstOffsets(QIODevice &device, qint64 blockSize) override
    {
        FirstOffsets found(m_patterns.size());
        AhoCorasick automaton(m_patterns);
        QByteArray buffer(blockSize, Qt::Uninitialized);
        for (qint64 offset = 0; found.missing > 0;) {
            const qint64 read = readBlock(device, buffer.data(), blockSize);
            if (read == 0)
                break;
            automaton.scan(buffer.constData(), qsizetype(read), offset, found);
            offset += read;
        }
        return found.offsets;
    }

private:
    QList<QByteArray> m_patterns;
};

} // namespace

std::unique_ptr<PatternSearch> makeAutomatonSearch(const QList<QByteArray> &patterns)
{
    return std::make_unique<AutomatonSearch>(patterns);
}

} // namespace ombrelis
