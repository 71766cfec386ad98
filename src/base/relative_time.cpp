/*
 * Turns an age in seconds into words by dividing by the largest unit that fits; the one-argument
 * form supplies the system clock's time.
 */
#include "base/relative_time.h"

#include <chrono>

namespace vorl::base {

std::string timeAgo(const Timestamp& then, int64_t now) {
  const int64_t seconds = now - then.unixSeconds;
  if (seconds < 60) return "just now";
  const struct {
    int64_t size;
    const char* name;
  } units[] = {{365 * 86400, "year"}, {30 * 86400, "month"}, {86400, "day"}, {3600, "hour"}, {60, "minute"}};
  // Largest unit first, so the first match wins: 364 days is short of a year and gives 364 / 30,
  // "12 months ago".
  for (const auto& unit : units) {
    if (seconds >= unit.size) {
      const int64_t n = seconds / unit.size;
      return std::to_string(n) + " " + unit.name + (n == 1 ? "" : "s") + " ago";
    }
  }
  return "just now";
}

std::string timeAgo(const Timestamp& then) {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return timeAgo(then, now.count());
}

}  // namespace vorl::base
