#pragma once
// Levenshtein distance between two texts, counted in code points so that a typo in a
// non-ASCII word costs one edit, not one per byte.
#include <cstddef>
#include <string_view>

namespace vorl::base {

/// Insertions, deletions and substitutions of code points needed to turn `a` into `b`.
std::size_t editDistance(std::string_view a, std::string_view b);

}  // namespace vorl::base
