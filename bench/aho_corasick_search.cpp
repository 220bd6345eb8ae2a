#include "bench/reference_searches.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <queue>
#include <vector>

namespace bench {

using ombrelis::ByteSource;
using ombrelis::PatternSearch;

namespace {

// An Aho–Corasick automaton over bytes, with a full transition table: one
// lookup per byte of the stream, whatever the number of patterns. Each state
// keeps the patterns that end there and the next state on its suffix chain
// that ends some, so that reporting costs only the patterns found.
class AhoCorasickSearch final : public PatternSearch
{
public:
    explicit AhoCorasickSearch(const std::vector<std::string> &patterns)
        : m_lengths(patterns.size())
        , m_offsets(patterns.size(), -1)
        , m_missing(patterns.size())
    {
        m_states.emplace_back();
        for (size_t id = 0; id < patterns.size(); ++id)
            addPattern(patterns[id], int(id));
        link();
    }

    bool feed(const char *data, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            m_state = m_states[size_t(m_state)].next[std::uint8_t(data[i])];
            for (int state = m_state; state > 0 && m_missing > 0; state = m_states[size_t(state)].outputLink)
                report(state, m_position + std::int64_t(i));
            if (m_missing == 0)
                return false;
        }
        m_position += std::int64_t(size);
        return true;
    }

    std::vector<std::int64_t> firstOffsets(ByteSource &source, size_t blockSize) override
    {
        std::vector<char> block(blockSize);
        for (size_t read; (read = source.read(block)) > 0 && feed(block.data(), read);) {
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

    void addPattern(const std::string &pattern, int id)
    {
        assert(!pattern.empty());
        int state = 0;
        for (const char c : pattern) {
            int &next = m_states[size_t(state)].next[std::uint8_t(c)];
            if (next == 0) {
                next = int(m_states.size());
                m_states.emplace_back(); // invalidates next: not used after
            }
            state = m_states[size_t(state)].next[std::uint8_t(c)];
        }
        m_states[size_t(state)].ends.push_back(id);
        m_lengths[size_t(id)] = std::int64_t(pattern.size());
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

    void report(int state, std::int64_t lastByte)
    {
        for (const int id : m_states[size_t(state)].ends) {
            if (m_offsets[size_t(id)] < 0) {
                m_offsets[size_t(id)] = lastByte + 1 - m_lengths[size_t(id)];
                --m_missing;
            }
        }
    }

    std::vector<State> m_states;
    std::vector<std::int64_t> m_lengths;
    std::vector<std::int64_t> m_offsets;
    size_t m_missing;
    int m_state = 0;
    std::int64_t m_position = 0;
};

} // namespace

std::unique_ptr<PatternSearch> makeAhoCorasickSearch(const std::vector<std::string> &patterns)
{
    return std::make_unique<AhoCorasickSearch>(patterns);
}

} // namespace bench
