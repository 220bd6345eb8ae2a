#include "core/aho_corasick.h"
#include "core/pattern_search.h"

#include <QIODevice>

#include <algorithm>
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
// Bytes that repeat the patterns' common start (a run of one byte, patterns
// that begin alike) would make every window compare every pattern at
// length: past a budget of comparisons the automaton goes on instead.
class WuManberSearch final : public PatternSearch
{
public:
    explicit WuManberSearch(const QList<QByteArray> &patterns)
        : m_patterns(patterns)
    {
        m_shortest = std::numeric_limits<qsizetype>::max();
        for (const QByteArray &pattern : patterns) {
            Q_ASSERT(!pattern.isEmpty());
            m_shortest = std::min(m_shortest, pattern.size());
            m_longest = std::max(m_longest, pattern.size());
        }
        m_blockBytes = m_shortest >= 2 ? 2 : 1;
        buildTables();
    }

    QList<qint64> firstOffsets(QIODevice &device, qint64 blockSize) override
    {
        FirstOffsets found(m_patterns.size());
        if (m_patterns.isEmpty())
            return found.offsets;
        std::optional<AhoCorasick> automaton;
        // The bytes not yet passed by the window stay at the buffer's start,
        // fewer than the longest pattern; each block is read after them.
        QByteArray buffer(m_longest + blockSize, Qt::Uninitialized);
        qsizetype kept = 0;
        qint64 keptOffset = 0;
        for (bool last = false; !last && found.missing > 0;) {
            const qint64 read = device.read(buffer.data() + kept, blockSize);
            last = read <= 0;
            const qsizetype size = kept + qsizetype(std::max<qint64>(read, 0));
            qsizetype passed = GaveUp;
            if (!automaton) {
                Scan scan{found, 0, ComparisonsPerByte * size + ComparisonsPerBlock};
                passed = search(buffer.constData(), size, keptOffset, last, scan);
                if (passed == GaveUp)
                    automaton.emplace(m_patterns);
            }
            // The automaton starts where the windows were before the block:
            // what they found in it stays if it comes first.
            if (automaton) {
                automaton->scan(buffer.constData(), size, keptOffset, found);
                passed = size;
            }
            kept = size - passed;
            std::memmove(buffer.data(), buffer.constData() + passed, size_t(kept));
            keptOffset += passed;
        }
        return found.offsets;
    }

private:
    // A block's comparisons, counted in pattern bytes and patterns looked
    // at, past which the automaton is cheaper: far more than bytes unlike the patterns ever
    // cost, far less than a run of bytes like their common start does.
    static constexpr qint64 ComparisonsPerByte = 32;
    static constexpr qint64 ComparisonsPerBlock = 64 * 1024;
    static constexpr qsizetype GaveUp = -1;

    struct Scan
    {
        FirstOffsets &found;
        qint64 comparisons;
        qint64 budget;
    };

    int blockAt(const char *window) const
    {
        const int low = quint8(window[m_shortest - 1]);
        return m_blockBytes == 2 ? (quint8(window[m_shortest - 2]) << 8) | low : low;
    }

    void buildTables()
    {
        const int blocks = m_blockBytes == 2 ? 65536 : 256;
        const qsizetype farthest = m_shortest - m_blockBytes + 1;
        m_shift.assign(size_t(blocks), quint8(std::min<qsizetype>(farthest, 255)));
        // The patterns of each block, one after the other: counted, then placed.
        m_firstCandidate.assign(size_t(blocks) + 1, 0);
        for (qsizetype id = 0; id < m_patterns.size(); ++id) {
            const QByteArray &pattern = m_patterns[id];
            for (qsizetype end = m_blockBytes - 1; end < m_shortest; ++end) {
                const int block = m_blockBytes == 2 ? (quint8(pattern[end - 1]) << 8) | quint8(pattern[end])
                                                    : quint8(pattern[end]);
                const qsizetype shift = std::min<qsizetype>(m_shortest - 1 - end, 255);
                m_shift[size_t(block)] = std::min(m_shift[size_t(block)], quint8(shift));
            }
            ++m_firstCandidate[size_t(blockAt(pattern.constData())) + 1];
        }
        for (int block = 0; block < blocks; ++block)
            m_firstCandidate[size_t(block) + 1] += m_firstCandidate[size_t(block)];
        std::vector<int> placed(m_firstCandidate.begin(), m_firstCandidate.end() - 1);
        m_candidates.resize(size_t(m_patterns.size()));
        for (qsizetype id = 0; id < m_patterns.size(); ++id)
            m_candidates[size_t(placed[size_t(blockAt(m_patterns[id].constData()))]++)] = int(id);
    }

    // Slides the windows over bytes[0, size), whose first byte is at offset
    // in the stream; returns how many bytes they passed, or GaveUp past the
    // scan's budget of comparisons. Unless this is the last of the stream,
    // it stops where the longest pattern would not fit, so that every
    // comparison has the bytes it needs.
    qsizetype search(const char *bytes, qsizetype size, qint64 offset, bool last, Scan &scan) const
    {
        constexpr int Lanes = 4;
        const qsizetype limit = size - (last ? m_shortest : m_longest);
        if (limit < 0)
            return 0;
        // Lane k examines the windows that start in [k * part, (k + 1) * part).
        const qsizetype part = limit / Lanes + 1;
        qsizetype start[Lanes];
        qsizetype end[Lanes];
        for (int k = 0; k < Lanes; ++k) {
            start[k] = std::min(k * part, limit + 1);
            end[k] = std::min((k + 1) * part, limit + 1);
        }
        // While every lane runs and every window may move on, the lanes move
        // together without a branch between them; else one step at a time.
        for (bool moving = true; moving;) {
            while (start[0] < end[0] && start[1] < end[1] && start[2] < end[2] && start[3] < end[3]) {
                quint8 shift[Lanes];
                for (int k = 0; k < Lanes; ++k)
                    shift[k] = m_shift[size_t(blockAt(bytes + start[k]))];
                if ((shift[0] == 0) | (shift[1] == 0) | (shift[2] == 0) | (shift[3] == 0))
                    break;
                for (int k = 0; k < Lanes; ++k)
                    start[k] += shift[k];
            }
            moving = false;
            for (int k = 0; k < Lanes; ++k) {
                if (start[k] < end[k]) {
                    moving = true;
                    start[k] = step(bytes, size, start[k], offset, scan);
                }
            }
            if (scan.comparisons > scan.budget)
                return GaveUp;
        }
        return std::min(start[Lanes - 1], size);
    }

    // The window at start moved on, after comparing the patterns it may
    // start with.
    qsizetype step(const char *bytes, qsizetype size, qsizetype start, qint64 offset, Scan &scan) const
    {
        const int block = blockAt(bytes + start);
        if (const quint8 shift = m_shift[size_t(block)])
            return start + shift;
        for (int i = m_firstCandidate[size_t(block)]; i < m_firstCandidate[size_t(block) + 1]; ++i)
            compare(m_candidates[size_t(i)], bytes, size, start, offset, scan);
        return start + 1;
    }

    // The lanes do not meet windows in order: the earliest of a pattern's
    // occurrences in a block is kept.
    void compare(int id, const char *bytes, qsizetype size, qsizetype start, qint64 offset, Scan &scan) const
    {
        const QByteArray &pattern = m_patterns[id];
        const qint64 at = offset + start;
        // Passing over a pattern already found costs too: many of them at
        // every window are as slow as comparing.
        ++scan.comparisons;
        if (scan.found.has(id, at) || start + pattern.size() > size)
            return;
        scan.comparisons += pattern.size();
        if (std::memcmp(bytes + start, pattern.constData(), size_t(pattern.size())) == 0)
            scan.found.record(id, at);
    }

    QList<QByteArray> m_patterns;
    qsizetype m_shortest = 0;
    qsizetype m_longest = 0;
    int m_blockBytes = 1;
    std::vector<quint8> m_shift;
    std::vector<int> m_firstCandidate;
    std::vector<int> m_candidates;
};

} // namespace

std::unique_ptr<PatternSearch> makePatternSearch(const QList<QByteArray> &patterns)
{
    return std::make_unique<WuManberSearch>(patterns);
}

} // namespace ombrelis
