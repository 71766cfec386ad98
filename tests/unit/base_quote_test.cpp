/*
 * Compares quote() and baseName() with tables of literal results. Quoting works on code points
 * where the bytes are valid UTF-8 and on single bytes where they are not.
 */
#include "base/quote.h"

#include <gtest/gtest.h>

namespace vorl::base {
namespace {

TEST(Quote, EscapesAsDocumented) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"say \"hi\"\\", R"("say \"hi\"\\")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string("\x01\x1b\x7f", 3), R"("\x01\x1b\x7f")"},
      {"caf\xc3\xa9 \xe2\x9c\x93", "\"caf\xc3\xa9 \xe2\x9c\x93\""},  // printable non-ASCII kept
      {"bad\xff", R"("bad\xff")"},                                     // invalid UTF-8 byte
      {"\xc2\x85", R"("\u0085")"},                                     // non-printable code point
      {"\xe2\x80\xa8", R"("\u2028")"},
      {"\xf3\xa0\x80\x81", R"("\U000e0001")"},                         // tag character
  };
  for (const auto& c : cases) EXPECT_EQ(quote(c.in), c.want) << c.in;
}

// Trailing slashes are dropped before the last part is taken; an empty path gives "." and slashes
// alone give "/".
TEST(BaseName, TrailingSlashesAndEmpty) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"", "."}, {"/", "/"}, {"///", "/"}, {"prs", "prs"},
      {"/usr/local/bin/prs", "prs"}, {"dir/git-prs/", "git-prs"},
  };
  for (const auto& c : cases) EXPECT_EQ(baseName(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace vorl::base
