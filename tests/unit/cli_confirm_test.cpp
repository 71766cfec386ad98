#include "cli/ask/confirm.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorl::cli {
namespace {

TEST(Confirm, AsksAndReadsOneLine) {
  std::ostringstream out;
  std::istringstream in("y\nsecond\n");
  EXPECT_EQ(askLine(out, in, "Delete? [y/N] "), "y");
  EXPECT_EQ(out.str(), "Delete? [y/N] ");
  std::istringstream empty("");
  EXPECT_EQ(askLine(out, empty, ""), "");
  std::istringstream unterminated("yes");
  EXPECT_EQ(askLine(out, unterminated, ""), "yes");
}

TEST(Confirm, WordRules) {
  const struct {
    std::string line;
    bool single, first;
  } cases[] = {
      {"y", true, true},       {"  y\t", true, true}, {"yes", false, true}, {"Y", true, false},
      {"yes please", false, true}, {"y y", false, true}, {"", false, false},  {"n", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(singleWordIn(c.line, {"y", "Y"}), c.single) << c.line;
    EXPECT_EQ(firstWordIn(c.line, {"yes", "y"}), c.first) << c.line;
  }
}

}  // namespace
}  // namespace vorl::cli
