#pragma once

#include <QByteArray>
#include <QList>

#include <memory>

class QIODevice;

namespace ombrelis {

// Where each of many byte patterns first occurs in what a device yields,
// all the patterns searched in one pass over blocks read in turn: memory
// stays that of one block, and the time barely grows with their number.
class PatternSearch
{
public:
    static constexpr qint64 DefaultBlockSize = 96 * 1024;

    virtual ~PatternSearch() = default;

    // The byte offset of each pattern's first occurrence (of its first
    // byte), -1 where it does not occur. Reading stops once every pattern
    // has been found.
    virtual QList<qint64> firstOffsets(QIODevice &device, qint64 blockSize = DefaultBlockSize) = 0;
};

// Patterns must not be empty. The search skips most bytes; where the bytes
// so resemble the patterns that it would compare them at length again and
// again, it goes on with makeAutomatonSearch's, so that its time stays in
// proportion to the bytes read.
std::unique_ptr<PatternSearch> makePatternSearch(const QList<QByteArray> &patterns);

// The same search by an automaton that takes one step a byte: slower on
// most bytes, never slower on any.
std::unique_ptr<PatternSearch> makeAutomatonSearch(const QList<QByteArray> &patterns);

} // namespace ombrelis
