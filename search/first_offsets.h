#pragma once

#include <QList>

namespace ombrelis {

// The first offset found so far of each pattern, -1 for none, and how many
// are still to find. A search may meet a pattern's occurrences out of
// order: the earliest is kept.
struct FirstOffsets
{
    explicit FirstOffsets(qsizetype patterns)
        : offsets(patterns, -1)
        , missing(patterns)
    {
    }

    bool has(qsizetype id, qint64 at) const { return offsets[id] >= 0 && offsets[id] <= at; }

    void record(qsizetype id, qint64 at)
    {
        if (offsets[id] < 0)
            --missing;
        if (offsets[id] < 0 || at < offsets[id])
            offsets[id] = at;
    }

    QList<qint64> offsets;
    qsizetype missing;
};

} // namespace ombrelis
