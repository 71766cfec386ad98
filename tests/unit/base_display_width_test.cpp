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

TEST(FitWidth, CutsToTheColumnsKeepingEscapesAndEndsInAnEllipsis) {
  const struct {
    std::string text;
    std::size_t columns;
    std::string want;
  } cases[] = {
      {"short", 10, "short"},
      {"exactly10!", 10, "exactly10!"},
      {"one too long", 11, "one too lo\u2026"},
      {"\x1b[1mbold text\x1b[0m", 5, "\x1b[1mbold\u2026\x1b[0m"},  // the reset after the cut stays
      {"\xff\x1b[1m\xff" "ab\xff\x1b[0m\xff" "cdef", 3, "\xff\x1b[1m\xff" "ab\xff\x1b[0m\xff\u2026"},
      {"\xe6\x97\xa5\xe6\x9c\xac\xe6\x97\xa5", 5, "\xe6\x97\xa5\xe6\x9c\xac\u2026"},  // wide: two each
      {"\xe6\x97\xa5\xe6\x9c\xac\xe6\x97\xa5", 4, "\xe6\x97\xa5\u2026"},  // never half a character
      {"e\xcc\x81tude", 3, "e\xcc\x81t\u2026"},
      {"anything", 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fitWidth(c.text, c.columns), c.want) << c.text << " in " << c.columns;
    EXPECT_LE(displayWidth(fitWidth(c.text, c.columns)), c.columns);
  }
  EXPECT_EQ(fitLines("abcdef\nab\n\nabcdefgh", 4), "abc\u2026\nab\n\nabc\u2026");
}

}  // namespace
}  // namespace vorl::base
