#pragma once

#include "files/io_error.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>

#include <cerrno>
#include <memory>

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
    // has been found. A device that fails to read throws an InputOutput
    // Failure with the system's error, as the other reads do.
    virtual QList<qint64> firstOffsets(QIODevice &device, qint64 blockSize = DefaultBlockSize) = 0;

protected:
    // At most size bytes of the device, 0 at its end. A failure is no end:
    // a search that stopped there would call absent what it never saw.
    static qint64 readBlock(QIODevice &device, char *into, qint64 size)
    {
        // A device that fails without a word from the system reads as the
        // system's own input/output error.
        errno = 0;
        const qint64 read = device.read(into, size);
        if (read < 0) {
            const int error = lastSystemError();
            throwIoError(error != 0 ? error : EIO);
        }
        return read;
    }
};

// Patterns must not be empty. The search skips most bytes; where the bytes
// so resemble the patterns that it would compare them at length again and
// again, it goes on with makeAutomatonSearch's, so that its time stays in
// proportion to the bytes read.
std::unique_ptr<PatternSearch> makePatternSearch(const QList<QByteArray> &patterns);

// The same search by an automaton that takes at most two steps a byte on
// average: slower on most bytes, never slower on any.
std::unique_ptr<PatternSearch> makeAutomatonSearch(const QList<QByteArray> &patterns);

} // namespace ombrelis
