#include "search/aho_corasick.h"
#include "search/pattern_search.h"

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
// A pattern found leaves the tables at the next block, so that the windows
// neither stop for it nor look at it again. Bytes that repeat the patterns'
// common start (a run of one byte, patterns that begin alike) would still
// make every window compare every pattern at length: past a budget of
// comparisons in a block, the automaton goes on instead, for a stretch of
// blocks that doubles each time the windows give up again.
class WuManberSearch final : public PatternSearch
{
public:
    explicit WuManberSearch(const QList<QByteArray> &patterns)
        : m_patterns(patterns)
    {
        std::vector<int> every(size_t(patterns.size()));
        for (qsizetype id = 0; id < patterns.size(); ++id) {
            Q_ASSERT(!patterns[id].isEmpty());
            every[size_t(id)] = int(id);
            m_longest = std::max(m_longest, patterns[id].size());
        }
        m_everyPattern = tablesOf(every);
    }

    QList<qint64> firstOffsets(QIODevice &device, qint64 blockSize) override
    {
        FirstOffsets found(m_patterns.size());
        if (m_patterns.isEmpty())
            return found.offsets;
        Tables tables = m_everyPattern;
        qsizetype foundInTables = 0;
        std::optional<AhoCorasick> automaton;
        int automatonBlocks = 0; // still to search with the automaton
        int stretch = 1;         // how many it searches when the windows give up
        // The bytes not yet passed stay at the buffer's start, fewer than
        // the longest pattern; each block is read after them.
        QByteArray buffer(m_longest + blockSize, Qt::Uninitialized);
        qsizetype kept = 0;
        qint64 keptOffset = 0;
        for (bool last = false; !last && found.missing > 0;) {
            const qint64 read = readBlock(device, buffer.data() + kept, blockSize);
            last = read == 0;
            const qsizetype size = kept + qsizetype(read);
            if (const qsizetype foundNow = m_patterns.size() - found.missing; foundNow > foundInTables) {
                tables = tablesOf(unfound(found));
                foundInTables = foundNow;
            }
            // The automaton has seen the bytes kept, unless it starts afresh.
            qsizetype unscanned = kept;
            qsizetype passed = 0;
            if (automatonBlocks == 0) {
                Scan scan{found, 0, ComparisonsPerByte * size + ComparisonsPerBlock};
                passed = search(tables, buffer.constData(), size, keptOffset, last, scan);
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
                automaton->scan(buffer.constData() + unscanned, size - unscanned, keptOffset + unscanned, found);
                --automatonBlocks;
                // Where an occurrence it has begun may start stays, however
                // small the blocks: the windows look there again once it
                // hands back.
                passed = last ? size : size - std::min(size, m_longest - 1);
            }
            kept = size - passed;
            std::memmove(buffer.data(), buffer.constData() + passed, size_t(kept));
            keptOffset += passed;
        }
        return found.offsets;
    }

private:
    // A block's comparisons, counted in pattern bytes and patterns looked
    // at, past which the automaton is cheaper: far more than bytes unlike
    // the patterns ever cost, far less than a run of bytes like their
    // common start does.
    static constexpr qint64 ComparisonsPerByte = 32;
    static constexpr qint64 ComparisonsPerBlock = 64 * 1024;
    static constexpr int MaxStretch = 1024;
    static constexpr qsizetype GaveUp = -1;

    // The window's length, how far each pair of bytes at its end lets it
    // move, and the patterns to compare where it may not move, by pair.
    struct Tables
    {
        qsizetype shortest = 0;
        int blockBytes = 1;
        std::vector<quint8> shift;
        std::vector<int> firstCandidate;
        std::vector<int> candidates;

        int blockAt(const char *window) const
        {
            const int low = quint8(window[shortest - 1]);
            return blockBytes == 2 ? (quint8(window[shortest - 2]) << 8) | low : low;
        }
    };

    struct Scan
    {
        FirstOffsets &found;
        qint64 comparisons;
        qint64 budget;
    };

    std::vector<int> unfound(const FirstOffsets &found) const
    {
        std::vector<int> ids;
        for (qsizetype id = 0; id < m_patterns.size(); ++id) {
            if (found.offsets[id] < 0)
                ids.push_back(int(id));
        }
        return ids;
    }

    Tables tablesOf(const std::vector<int> &ids) const
    {
        Tables tables;
        tables.shortest = std::numeric_limits<qsizetype>::max();
        for (const int id : ids)
            tables.shortest = std::min(tables.shortest, m_patterns[id].size());
        if (ids.empty())
            tables.shortest = m_longest;
        tables.blockBytes = tables.shortest >= 2 ? 2 : 1;
        const int blocks = tables.blockBytes == 2 ? 65536 : 256;
        const qsizetype farthest = tables.shortest - tables.blockBytes + 1;
        tables.shift.assign(size_t(blocks), quint8(std::min<qsizetype>(farthest, 255)));
        // The patterns of each block, one after the other: counted, then placed.
        tables.firstCandidate.assign(size_t(blocks) + 1, 0);
        for (const int id : ids) {
            const QByteArray &pattern = m_patterns[id];
            for (qsizetype end = tables.blockBytes - 1; end < tables.shortest; ++end) {
                const int block = tables.blockBytes == 2 ? (quint8(pattern[end - 1]) << 8) | quint8(pattern[end])
                                                         : quint8(pattern[end]);
                const qsizetype shift = std::min<qsizetype>(tables.shortest - 1 - end, 255);
                tables.shift[size_t(block)] = std::min(tables.shift[size_t(block)], quint8(shift));
            }
            ++tables.firstCandidate[size_t(tables.blockAt(pattern.constData())) + 1];
        }
        for (int block = 0; block < blocks; ++block)
            tables.firstCandidate[size_t(block) + 1] += tables.firstCandidate[size_t(block)];
        std::vector<int> placed(tables.firstCandidate.begin(), tables.firstCandidate.end() - 1);
        tables.candidates.resize(ids.size());
        for (const int id : ids)
            tables.candidates[size_t(placed[size_t(tables.blockAt(m_patterns[id].constData()))]++)] = id;
        return tables;
    }

    // Slides the windows over bytes[0, size), whose first byte is at offset
    // in the stream; returns how many bytes they passed, or GaveUp past the
    // scan's budget of comparisons. Unless this is the last of the stream,
    // it stops where the longest pattern would not fit, so that every
    // comparison has the bytes it needs.
    qsizetype search(const Tables &tables, const char *bytes, qsizetype size, qint64 offset, bool last,
                     Scan &scan) const
    {
        constexpr int Lanes = 4;
        const qsizetype limit = size - (last ? tables.shortest : m_longest);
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
    qsizetype step(const Tables &tables, const char *bytes, qsizetype size, qsizetype start, qint64 offset,
                   Scan &scan) const
    {
        const int block = tables.blockAt(bytes + start);
        if (const quint8 shift = tables.shift[size_t(block)])
            return start + shift;
        for (int i = tables.firstCandidate[size_t(block)]; i < tables.firstCandidate[size_t(block) + 1]; ++i)
            compare(tables.candidates[size_t(i)], bytes, size, start, offset, scan);
        return start + 1;
    }

    // The lanes do not meet windows in order: the earliest of a pattern's
    // occurrences in a block is kept.
    void compare(int id, const char *bytes, qsizetype size, qsizetype start, qint64 offset, Scan &scan) const
    {
        const QByteArray &pattern = m_patterns[id];
        const qint64 at = offset + start;
        // Passing over a pattern found in this block costs too.
        ++scan.comparisons;
        if (scan.found.has(id, at) || start + pattern.size() > size)
            return;
        scan.comparisons += pattern.size();
        if (std::memcmp(bytes + start, pattern.constData(), size_t(pattern.size())) == 0)
            scan.found.record(id, at);
    }

    QList<QByteArray> m_patterns;
    qsizetype m_longest = 0;
    Tables m_everyPattern;
};

} // namespace

std::unique_ptr<PatternSearch> makePatternSearch(const QList<QByteArray> &patterns)
{
    return std::make_unique<WuManberSearch>(patterns);
}

} // namespace ombrelis
