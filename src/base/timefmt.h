#pragma once
// RFC 3339 times and calendar dates, computed without the local time zone.
#include <cstdint>
#include <string>
#include <string_view>

namespace vorl::base {

/// A point in time together with the zone offset it was written in.
struct Timestamp {
  int64_t unixSeconds = 0;    ///< seconds since 1970-01-01T00:00:00Z
  int32_t nanos = 0;          ///< fraction of the second, 0 to 999999999
  int32_t offsetSeconds = 0;  ///< east of UTC, as written ("+02:00" is 7200)

  /// Same instant written in the same offset.
  bool operator==(const Timestamp&) const = default;
};

/// Parses "YYYY-MM-DDTHH:MM:SS[.fraction]" followed by "Z" or "+hh:mm"/"-hh:mm";
/// throws Error `parsing time "<text>": <reason>`.
Timestamp parseRFC3339(std::string_view text);

/// True for exactly "YYYY-MM-DD" naming a real day (leap years included).
bool isCalendarDate(std::string_view text);

/// "YYYY-MM-DD HH:MM" in the timestamp's own offset.
std::string formatDisplay(const Timestamp& t);

/// "YYYY-MM-DDTHH:MM:SS" and "Z" or "+hh:mm"/"-hh:mm", in the timestamp's own offset; whole seconds.
std::string formatRFC3339(const Timestamp& t);

/// "YYYY-MM-DD" in the timestamp's own offset.
std::string formatDate(const Timestamp& t);


}  // namespace vorl::base
