#include "base/hidden_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

namespace vorl::base {
namespace {

/// What readHidden returns for `input` written into a pipe, and what it wrote as a prompt.
std::pair<std::string, std::string> readPiped(const std::string& input) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(fds[1]);
  std::ostringstream prompt;
  std::string value = readHidden(fds[0], prompt, "Value: ");
  ::close(fds[0]);
  return {value, prompt.str()};
}

TEST(ReadHidden, APipeIsReadWholeWithOneTrailingLineBreakRemoved) {
  const struct {
    std::string input, want;
  } cases[] = {
      {"s3cret\n", "s3cret"},
      {"s3cret", "s3cret"},
      {"s3cret\r\n", "s3cret"},
      {"s3cret\r", "s3cret\r"},
      {"line1\nline2\n\n", "line1\nline2\n"},
      {"", ""},
  };
  for (const auto& c : cases) {
    const auto [value, prompt] = readPiped(c.input);
    EXPECT_EQ(value, c.want) << c.input.size();
    EXPECT_EQ(prompt, "") << "no prompt when nobody types";
  }
  const std::string big(60000, 'x');  // many reads, still within what a pipe holds
  EXPECT_EQ(readPiped(big + "\n").first, big);
}

}  // namespace
}  // namespace vorl::base
