#include "bench/reference_searches.h"

namespace bench {

std::unique_ptr<ombrelis::PatternSearch> makeHyperscanSearch(const QList<QByteArray> &)
{
    return nullptr;
}

} // namespace bench
