#pragma once

#include "search/pattern_search.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <functional>

class QIODevice;

namespace ombrelis {

// How often a pattern occurs, and the offsets of its first occurrences.
struct Occurrences
{
    qint64 count = 0;
    QList<qint64> first;        // in order, at most as many as asked
    QMap<int, qint64> perPlace; // how many at each place the search was told of
};

// Where in a program an offset lies, as a number: see ProgramLayout::placeAt.
using PlaceOf = std::function<int(qint64)>;

// Where a search records every occurrence: memory stays that of the
// offsets kept, however often the patterns occur.
class EveryOccurrence
{
public:
    EveryOccurrence(qsizetype patterns, qsizetype kept, PlaceOf placeOf = {})
        : m_found(patterns)
        , m_kept(kept)
        , m_placeOf(std::move(placeOf))
    {
    }

    void record(qsizetype id, qint64 at)
    {
        Occurrences &occurrences = m_found[id];
        ++occurrences.count;
        if (occurrences.first.size() < m_kept)
            occurrences.first << at;
        if (m_placeOf)
            ++occurrences.perPlace[m_placeOf(at)];
    }

    const QList<Occurrences> &found() const { return m_found; }

private:
    QList<Occurrences> m_found;
    qsizetype m_kept;
    PlaceOf m_placeOf;
};

// Every occurrence of each pattern in what a device yields, read to its
// end in one pass over blocks, by an automaton whose time stays in
// proportion to the bytes read and the occurrences met.
class OccurrenceSearch final : public PatternSearch
{
public:
    // Patterns must not be empty.
    explicit OccurrenceSearch(const QList<QByteArray> &patterns)
        : m_patterns(patterns)
    {
    }

    // The count and the first offsets, up to kept, of each pattern, and
    // how many lie at each place placeOf tells. A device that fails to
    // read throws an InputOutput Failure.
    QList<Occurrences> every(QIODevice &device, qsizetype kept, const PlaceOf &placeOf = {},
                             qint64 blockSize = DefaultBlockSize);

    QList<qint64> firstOffsets(QIODevice &device, qint64 blockSize = DefaultBlockSize) override;

private:
    QList<QByteArray> m_patterns;
};

} // namespace ombrelis
