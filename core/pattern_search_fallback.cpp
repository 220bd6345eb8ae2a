/*
 * makePatternSearch hands the patterns to makeAhoCorasickSearch, and makeHyperscanSearch gives no
 * search, a null pointer.
 */
#include "core/pattern_search.h"

namespace ombrelis {

std::unique_ptr<PatternSearch> makeHyperscanSearch(const QList<QByteArray> &)
{
    return nullptr;
}

std::unique_ptr<PatternSearch> makePatternSearch(const QList<QByteArray> &patterns)
{
    return makeAhoCorasickSearch(patterns);
}

} // namespace ombrelis
