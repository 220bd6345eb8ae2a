#include "search/occurrence_search.h"

#include "search/aho_corasick.h"

namespace ombrelis {

QList<Occurrences> OccurrenceSearch::every(QIODevice &device, qsizetype kept, const PlaceOf &placeOf,
                                           qint64 blockSize)
{
    EveryOccurrence found(m_patterns.size(), kept, placeOf);
    if (m_patterns.isEmpty())
        return found.found();
    AhoCorasick automaton(m_patterns);
    QByteArray buffer(blockSize, Qt::Uninitialized);
    for (qint64 offset = 0;;) {
        const qint64 read = readBlock(device, buffer.data(), blockSize);
        if (read == 0)
            break;
        automaton.scanEvery(buffer.constData(), qsizetype(read), offset, found);
        offset += read;
    }
    return found.found();
}

// Reads to the end: every occurrence is counted.
QList<qint64> OccurrenceSearch::firstOffsets(QIODevice &device, qint64 blockSize)
{
    QList<qint64> offsets;
    for (const Occurrences &occurrences : every(device, 1, {}, blockSize))
        offsets << (occurrences.first.isEmpty() ? -1 : occurrences.first.constFirst());
    return offsets;
}

} // namespace ombrelis
