/*
 * Finds where each of many byte patterns first starts in a stream read block by block. The
 * constructor builds a trie, with root edges in a 256-entry table and other edges in sibling
 * lists, then links failures breadth first. scan moves one state per byte and reports through
 * output links. Found flags and shortened output links keep each pattern from being reported
 * again.
 */
#include "core/aho_corasick.h"

#include "core/pattern_search.h"

#include <QIODevice>

namespace ombrelis {

AhoCorasick::AhoCorasick(const QList<QByteArray> &patterns)
    : m_nextPattern(size_t(patterns.size()), None)
    , m_patternLength(size_t(patterns.size()), 0)
{
    // Node 0 is Root; m_rootNext starts as None so child and addChild can tell absent root edges.
    m_nodes.emplace_back();
    m_rootNext.fill(None);
    for (qsizetype id = 0; id < patterns.size(); ++id) {
        Q_ASSERT(!patterns[id].isEmpty());
        int node = Root;
        for (const char c : patterns[id]) {
            const int existing = child(node, quint8(c));
            node = existing != None ? existing : addChild(node, quint8(c));
        }
        // Equal patterns end at one node, and their ids form a list through m_nextPattern, newest
        // first.
        m_nextPattern[size_t(id)] = m_nodes[size_t(node)].firstPattern;
        m_nodes[size_t(node)].firstPattern = int(id);
        m_patternLength[size_t(id)] = int(patterns[id].size());
    }
    // Root edges that lead nowhere loop back to Root, so next always stops once it reaches Root.
    for (int &next : m_rootNext) {
        if (next == None)
            next = Root;
    }
    linkFailures();
}

int AhoCorasick::child(int node, quint8 byte) const
{
    if (node == Root)
        return m_rootNext[byte];
    for (int c = m_nodes[size_t(node)].firstChild; c != None; c = m_nodes[size_t(c)].nextSibling) {
        if (m_nodes[size_t(c)].byte == byte)
            return c;
    }
    return None;
}

int AhoCorasick::addChild(int parent, quint8 byte)
{
    const int node = int(m_nodes.size());
    Node added;
    added.byte = byte;
    added.nextSibling = m_nodes[size_t(parent)].firstChild;
    m_nodes.push_back(added);
    m_nodes[size_t(parent)].firstChild = node;
    if (parent == Root)
        m_rootNext[byte] = node;
    return node;
}

// Where the automaton goes from node on byte: the child, or else the child
// of the longest suffix that has one.
int AhoCorasick::next(int node, quint8 byte) const
{
    for (;;) {
        const int found = child(node, byte);
        if (found != None)
            return found;
        // Failure links lead to shorter nodes and Root has an edge for every byte, so this loop
        // ends.
        node = m_nodes[size_t(node)].failure;
    }
}

// Breadth first, so that every shorter node is linked before a longer one
// needs it.
void AhoCorasick::linkFailures()
{
    std::vector<int> queue;
    queue.reserve(m_nodes.size());
    queue.push_back(Root);
    for (size_t i = 0; i < queue.size(); ++i) {
        const int node = queue[i];
        for (int c = m_nodes[size_t(node)].firstChild; c != None; c = m_nodes[size_t(c)].nextSibling) {
            Node &added = m_nodes[size_t(c)];
            // With patterns "he" and "she": for node "she", its parent "sh" fails to "h", and
            // next("h", 'e') gives "he", the longest suffix in the trie.
            added.failure = node == Root ? Root : next(m_nodes[size_t(node)].failure, added.byte);
            const Node &failure = m_nodes[size_t(added.failure)];
            // The nearest suffix node where a pattern ends, taken from the failure node, which
            // breadth-first order has already linked.
            added.output = failure.firstPattern != None ? added.failure : failure.output;
            queue.push_back(c);
        }
    }
}

void AhoCorasick::scan(const char *bytes, qsizetype size, qint64 offset, FirstOffsets &found)
{
    int state = m_state;
    for (qsizetype i = 0; i < size; ++i) {
        state = next(state, quint8(bytes[i]));
        const Node &node = m_nodes[size_t(state)];
        // Only states with their own unfound patterns or an output link call reportAt.
        if (node.output != None || (node.firstPattern != None && !node.found))
            reportAt(state, offset + i, found);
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
    // Found nodes are skipped and the result stored back, so later walks go past them at once;
    // found is never cleared.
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
        // A fresh automaton for each call, since scan keeps its state and found flags from block
        // to block.
        AhoCorasick automaton(m_patterns);
        QByteArray buffer(blockSize, Qt::Uninitialized);
        // Reading stops once found.missing reaches zero, so the device may be left partly read.
        for (qint64 offset = 0; found.missing > 0;) {
            const qint64 read = device.read(buffer.data(), blockSize);
            if (read <= 0)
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
