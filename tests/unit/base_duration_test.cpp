/*
 * Checks the reading of durations such as "1h30m" and their printing. parseDurationNanos is tested
 * for exact signed nanoseconds, parseDuration for whole seconds with negative values refused, and
 * formatDuration for the text of a count of seconds. Errors of parseDuration quote the input.
 */
#include "base/duration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/error.h"

namespace vorl::base {
namespace {

/// The result as text: the number, or "error: " and the message.
template <typename F>
std::string outcome(F&& f) {
  // Turning errors into text lets values and failures share one table.
  try {
    return std::to_string(f());
  } catch (const Error& e) {
    return std::string("error: ") + e.what();
  }
}

// What `issue time add` accepts: whole seconds of a duration that is not negative.
TEST(ParseDuration, Seconds) {
  // Fractions of a second are dropped after adding up: 2h0.5m1500ms is 7200 + 30 + 1.5, giving
  // 7231. "-0" passes because its value is not negative.
  const struct {
    std::string text, want;
  } cases[] = {
      {"90m", "5400"},
      {"1h30m", "5400"},
      {"1.5h", "5400"},
      {"45s", "45"},
      {"0", "0"},
      {"500ms", "0"},
      {"1.5s", "1"},
      {"2h0.5m1500ms", "7231"},
      {"-10m", "error: duration cannot be negative"},
      {"-0", "0"},
      {"90", "error: invalid duration \"90\": missing unit after 90"},
      {"1h30", "error: invalid duration \"1h30\": missing unit after 30"},
      {"garbage", "error: invalid duration \"garbage\": expected a number at \"garbage\""},
      {"5d", "error: invalid duration \"5d\": unknown unit \"d\""},
      {"5 m", "error: invalid duration \"5 m\": unknown unit \" m\""},
      {"", "error: invalid duration \"\": no number"},
      {"-", "error: invalid duration \"-\": no number"},
      {"1h.", "error: invalid duration \"1h.\": expected a number at \".\""},
      {"9999999999h", "error: invalid duration \"9999999999h\": out of range"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome([&] { return parseDuration(c.text); }), c.want) << c.text;
}

// The parser itself keeps signs and nanoseconds.
TEST(ParseDurationNanos, ExactValues) {
  // Both the micro sign and the Greek mu are accepted: 1 + 2000 + 3000 + 4000 is 9001. The limits
  // are those of int64_t, which 2562048h just exceeds.
  const struct {
    std::string text, want;
  } cases[] = {
      {"-10m", "-600000000000"},
      {"+1.5s", "1500000000"},
      {".5h", "1800000000000"},
      {"1.h", "3600000000000"},
      {"1ns2us3\u00B5s4\u03BCs", "9001"},
      {"0.000000001s", "1"},
      {"9223372036854775807ns", "9223372036854775807"},
      {"-9223372036854775808ns", "-9223372036854775808"},
      {"9223372036854775808ns", "error: out of range"},
      {"2562048h", "error: out of range"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome([&] { return parseDurationNanos(c.text); }), c.want) << c.text;
}

TEST(FormatDuration, HoursMinutesSeconds) {
  // Hours are the largest unit, so 90061 seconds print as 25h. The smallest int64_t is included
  // because its magnitude does not fit the type.
  const struct {
    std::int64_t seconds;
    std::string want;
  } cases[] = {
      {0, "0s"},
      {59, "59s"},
      {60, "1m0s"},
      {725, "12m5s"},
      {3600, "1h0m0s"},
      {3725, "1h2m5s"},
      {90061, "25h1m1s"},
      {-90, "-1m30s"},
      {-5, "-5s"},
      {std::numeric_limits<std::int64_t>::min(), "-2562047788015215h30m8s"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatDuration(c.seconds), c.want) << c.seconds;
}

}  // namespace
}  // namespace vorl::base
