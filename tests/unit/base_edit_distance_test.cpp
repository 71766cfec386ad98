/*
 * Checks that the edit distance counts code points, not bytes, and is the same in both directions.
 */
#include "base/edit_distance.h"

#include <gtest/gtest.h>

namespace vorl::base {
namespace {

TEST(EditDistance, CountsCodePointEdits) {
  // Swapping two neighbours costs two edits, as "lable" to "label" shows.
  const struct {
    std::string a, b;
    std::size_t want;
  } cases[] = {
      {"", "", 0},
      {"", "abc", 3},
      {"issue", "issue", 0},
      {"isue", "issue", 1},
      {"kitten", "sitting", 3},
      {"lable", "label", 2},
      {"caf\xc3\xa9", "cafe", 1},           // é is one code point, two bytes
      {"\xe2\x9c\x93x", "x\xe2\x9c\x93", 2},  // ✓x -> x✓
  };
  for (const auto& c : cases) {
    EXPECT_EQ(editDistance(c.a, c.b), c.want) << c.a << " / " << c.b;
    EXPECT_EQ(editDistance(c.b, c.a), c.want) << "symmetric: " << c.a << " / " << c.b;
  }
}

}  // namespace
}  // namespace vorl::base
