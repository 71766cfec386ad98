#include "base/edit_distance.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "base/utf8.h"

namespace vorl::base {

std::size_t editDistance(std::string_view a, std::string_view b) {
  const std::u32string x = toCodePoints(a);
  const std::u32string y = toCodePoints(b);
  // Two rows of the classic table are enough: row i only reads row i-1.
  std::vector<std::size_t> prev(y.size() + 1);
  std::vector<std::size_t> cur(y.size() + 1);
  std::iota(prev.begin(), prev.end(), std::size_t{0});
  for (std::size_t i = 1; i <= x.size(); ++i) {
    cur[0] = i;
    for (std::size_t j = 1; j <= y.size(); ++j) {
      const std::size_t substitution = prev[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, substitution});
    }
    std::swap(prev, cur);
  }
  return prev[y.size()];
}

}  // namespace vorl::base
