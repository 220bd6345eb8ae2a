#pragma once

#include "search/pattern_search.h"

// The searches weighed against the one --check-binary uses, kept here to be
// measured beside it: an Aho–Corasick automaton (one table lookup per byte)
// and, where the bench build finds it, Hyperscan or Vectorscan.
namespace bench {

std::unique_ptr<ombrelis::PatternSearch> makeAhoCorasickSearch(const std::vector<std::string> &patterns);
std::unique_ptr<ombrelis::PatternSearch> makeHyperscanSearch(const std::vector<std::string> &patterns);

} // namespace bench
