#pragma once

#include <QByteArray>
#include <QList>

#include <memory>

namespace ombrelis {

// Where each of many byte patterns first occurs in a stream fed block by
// block, all the patterns searched in one pass: the time does not grow with
// their number, and memory stays that of one block.
class PatternSearch
{
public:
    virtual ~PatternSearch() = default;

    // The stream's next bytes. False once every pattern has been found, so
    // that the rest need not be read.
    virtual bool feed(const char *data, qsizetype size) = 0;

    // At the stream's end: the byte offset of each pattern's first
    // occurrence (of its first byte), -1 where it does not occur.
    virtual QList<qint64> firstOffsets() = 0;
};

// Patterns must not be empty. The search runs on Hyperscan (or Vectorscan)
// where the program was built with it, and else on an Aho–Corasick
// automaton of our own.
std::unique_ptr<PatternSearch> makePatternSearch(const QList<QByteArray> &patterns);

std::unique_ptr<PatternSearch> makeAhoCorasickSearch(const QList<QByteArray> &patterns);
// Nothing where the program was built without Hyperscan.
std::unique_ptr<PatternSearch> makeHyperscanSearch(const QList<QByteArray> &patterns);

} // namespace ombrelis
