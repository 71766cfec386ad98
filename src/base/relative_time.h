#pragma once
// How long ago something happened, in the words of a listing ("3 minutes ago").
#include <cstdint>
#include <string>

#include "base/timefmt.h"

namespace vorl::base {

/// "just now" under a minute (and for a time in the future, a clock that runs ahead), then
/// "1 minute ago", "5 hours ago", "2 days ago", "3 months ago" (30 days), "2 years ago"
/// (365 days), counting whole units down.
std::string timeAgo(const Timestamp& then, int64_t nowUnixSeconds);

/// timeAgo against the system clock.
std::string timeAgo(const Timestamp& then);

}  // namespace vorl::base
