/*
 * Returns no search, which the search benchmark reports as not built in.
 */
#include "bench/reference_searches.h"

namespace bench {

std::unique_ptr<ombrelis::PatternSearch> makeHyperscanSearch(const std::vector<std::string> &)
{
    return nullptr;
}

} // namespace bench
