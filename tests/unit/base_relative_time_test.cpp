/*
 * Checks the wording of elapsed times on both sides of the points where the unit changes.
 */
#include "base/relative_time.h"

#include <gtest/gtest.h>

namespace vorl::base {
namespace {

// Units are cut, not rounded, and have fixed lengths of 30 days for a month and 365 for a year. So
// 364 days give 364 / 30 = 12 months, not a year.
TEST(TimeAgo, WholeUnitsCountedDown) {
  const Timestamp then = parseRFC3339("2024-03-15T12:00:00+01:00");
  const int64_t t = then.unixSeconds;
  const std::pair<int64_t, const char*> cases[] = {
      {-3600, "just now"},  // a server clock ahead of ours
      {0, "just now"},
      {59, "just now"},
      {60, "1 minute ago"},
      {119, "1 minute ago"},
      {3599, "59 minutes ago"},
      {3600, "1 hour ago"},
      {86399, "23 hours ago"},
      {86400, "1 day ago"},
      {29 * 86400, "29 days ago"},
      {30 * 86400, "1 month ago"},
      {364 * 86400, "12 months ago"},
      {365 * 86400, "1 year ago"},
      {3 * 365 * 86400 + 5, "3 years ago"},
  };
  for (const auto& [elapsed, want] : cases) EXPECT_EQ(timeAgo(then, t + elapsed), want) << elapsed;
}

}  // namespace
}  // namespace vorl::base
