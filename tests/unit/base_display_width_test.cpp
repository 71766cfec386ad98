#include "base/display_width.h"

#include <gtest/gtest.h>

#include <string>

namespace vorl::base {
namespace {

TEST(DisplayWidth, CountsWhatTheTerminalShows) {
  const struct {
    std::string text;
    std::size_t width;
  } cases[] = {
      {"", 0},
      {"plain", 5},
      {"\xff\x1b[1m\xff" "bold\xff\x1b[0m\xff", 4},  // our colour codes take no room
      {"\x1b[31mred\x1b[0m", 3},                     // nor do other CSI sequences
      {"ünïcödé", 7},
      {"e\xcc\x81", 1},                 // e and a combining accent
      {"\xe6\x97\xa5\xe6\x9c\xac", 4},  // two wide CJK characters
      {"\xf0\x9f\x9a\x80", 2},          // an emoji
      {"a\tb", 4},                      // a control character, shown as ^I
  };
  for (const auto& c : cases) EXPECT_EQ(displayWidth(c.text), c.width) << c.text;
}

TEST(DisplayWidth, CutsToAWidthWithAnEllipsis) {
  const struct {
    std::string text;
    std::size_t columns;
    std::string cut;
  } cases[] = {
      {"plain", 5, "plain"},
      {"plainer", 5, "plai\u2026"},
      {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 4, "\xe6\x97\xa5\u2026"},  // a wide character is never cut in two
      {"e\xcc\x81" "e\xcc\x81" "e\xcc\x81", 2, "e\xcc\x81\u2026"},  // an accent stays with its letter
      {"abc", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cutToWidth(c.text, c.columns), c.cut) << c.text;
}

}  // namespace
}  // namespace vorl::base
