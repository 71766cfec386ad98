/*
 * Checks strict parsing of decimal text into int64_t, through parseInt64, which gives no value on
 * failure, and parseDecimal, which also says why.
 */
#include "base/integer.h"

#include <gtest/gtest.h>

namespace vorl::base {
namespace {

TEST(ParseInt64, AcceptsSignedDecimalsOnly) {
  // One sign is allowed, leading zeros do not mean octal, and spaces or trailing characters are
  // refused.
  const struct {
    const char* text;
    std::optional<int64_t> want;
  } cases[] = {
      {"12", 12},
      {"+12", 12},
      {"-3", -3},
      {"007", 7},
      {"0", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {"12a", std::nullopt},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"0x1f", std::nullopt},
      {"1.0", std::nullopt},
      {"v1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseInt64(c.text), c.want) << '"' << c.text << '"';
}

TEST(ParseDecimal, TellsSyntaxFromRange) {
  // One below the smallest int64_t: well formed, so the error is the range and not the syntax.
  EXPECT_EQ(parseDecimal("-9223372036854775809").error, IntegerError::Range);
  EXPECT_EQ(parseDecimal("99999999999999999999").error, IntegerError::Range);
  EXPECT_EQ(parseDecimal("9x").error, IntegerError::Syntax);
  EXPECT_EQ(parseDecimal("+-1").error, IntegerError::Syntax);
  EXPECT_EQ(parseDecimal("-42").value, -42);
}

}  // namespace
}  // namespace vorl::base
