#include "base/utf8.h"

#include <gtest/gtest.h>

namespace vorl::base {
namespace {

TEST(EqualFoldAscii, OnlyAsciiLettersFold) {
  const struct {
    std::string a, b;
    bool equal;
  } cases[] = {
      {"Content-Type", "content-type", true},
      {"LOCATION", "Location", true},
      {"", "", true},
      {"Content-Type", "content-typ", false},
      {"x-a", "x_a", false},
      {"\xC3\x89", "\xC3\xA9", false},  // É and é: no folding beyond ASCII
      {"@", "`", false},                // neighbours of the letter ranges
      {"[", "{", false},
  };
  for (const auto& c : cases) EXPECT_EQ(equalFoldAscii(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace vorl::base
