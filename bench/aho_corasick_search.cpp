#include "bench/reference_searches.h"

#include <QIODevice>

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <queue>
#include <vector>

namespace bench {

using ombrelis::PatternSearch;

namespace {

// An Aho–Corasick automaton over bytes, with a full transition table: one
// lookup per byte of the stream, whatever the number of patterns. Each state
// keeps the patterns that end there and the next state on its suffix chain
// that ends some, so that reporting costs only the patterns found.
class AhoCorasickSearch final : public PatternSearch
{
public:
    explicit AhoCorasickSearch(const QList<QByteArray> &patterns)
        : m_lengths(patterns.size())
        , m_offsets(patterns.size(), -1)
        , m_missing(patterns.size())
    {
        m_states.emplace_back();
        for (qsizetype id = 0; id < patterns.size(); ++id)
            addPattern(patterns[id], int(id));
        link();
    }

    bool feed(const char *data, qsizetype size)
    {
        for (qsizetype i = 0; i < size; ++i) {
            m_state = m_states[m_state].next[quint8(data[i])];
            for (int state = m_state; state > 0 && m_missing > 0; state = m_states[state].outputLink)
                report(state, m_position + i);
            if (m_missing == 0)
                return false;
        }
        m_position += size;
        return true;
    }

    QList<qint64> firstOffsets(QIODevice &device, qint64 blockSize) override
    {
        QByteArray block(blockSize, Qt::Uninitialized);
        for (qint64 read; (read = device.read(block.data(), blockSize)) > 0 && feed(block.constData(), qsizetype(read));) {
        }
        return m_offsets;
    }

private:
    struct State
    {
        std::array<int, 256> next{}; // 0, the root, until linked
        int failure = 0;
        int outputLink = 0; // the nearest state on the failure chain that ends patterns
        std::vector<int> ends;
    };

    void addPattern(const QByteArray &pattern, int id)
    {
        Q_ASSERT(!pattern.isEmpty());
        int state = 0;
        for (const char c : pattern) {
            int &next = m_states[state].next[quint8(c)];
            if (next == 0) {
                next = int(m_states.size());
                m_states.emplace_back(); // invalidates next: not used after
            }
            state = m_states[state].next[quint8(c)];
        }
        m_states[state].ends.push_back(id);
        m_lengths[id] = pattern.size();
    }

    // Breadth first, each state's missing transitions and failure taken
    // from its failure state, already complete.
    void link()
    {
        std::queue<int> pending;
        for (const int child : m_states[0].next) {
            if (child != 0)
                pending.push(child);
        }
        while (!pending.empty()) {
            const int state = pending.front();
            pending.pop();
            const int failure = m_states[state].failure;
            m_states[state].outputLink =
                m_states[failure].ends.empty() ? m_states[failure].outputLink : failure;
            for (int byte = 0; byte < 256; ++byte) {
                int &next = m_states[state].next[byte];
                if (next == 0) {
                    next = m_states[failure].next[byte];
                } else {
                    m_states[next].failure = m_states[failure].next[byte];
                    pending.push(next);
                }
            }
        }
    }

    void report(int state, qint64 lastByte)
    {
        for (const int id : m_states[state].ends) {
            if (m_offsets[id] < 0) {
                m_offsets[id] = lastByte + 1 - m_lengths[id];
                --m_missing;
            }
        }
    }

    std::vector<State> m_states;
    std::vector<qsizetype> m_lengths;
    QList<qint64> m_offsets;
    qsizetype m_missing;
    int m_state = 0;
    qint64 m_position = 0;
};

} // namespace

std::unique_ptr<PatternSearch> makeAhoCorasickSearch(const QList<QByteArray> &patterns)
{
    return std::make_unique<AhoCorasickSearch>(patterns);
}

} // namespace bench
