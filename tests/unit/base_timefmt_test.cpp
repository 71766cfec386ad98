/*
 * Parses RFC 3339 times and calendar dates and formats them again. A Timestamp holds the instant
 * as Unix seconds and nanoseconds, with the written offset kept apart from it. Formatting adds
 * that offset back, so the output shows the sender's wall clock. Text that does not parse raises
 * an Error naming both the text and the reason, while isCalendarDate just answers false.
 */
#include "base/timefmt.h"

#include <gtest/gtest.h>

#include "base/error.h"

namespace vorl::base {
namespace {

// The offset is taken off to get the instant: 14:34:56+02:00 and 12:34:56Z give the same seconds.
// In the last row +23:59 is 23 * 3600 + 59 * 60 = 86340 seconds. A fraction is scaled to nine
// digits, .5 to 500000000, and digits beyond the ninth are cut. Times before 1970 are negative.
TEST(ParseRFC3339, KeepsInstantAndOffset) {
  const struct {
    std::string in;
    int64_t unixSeconds;
    int32_t nanos, offset;
  } cases[] = {
      {"1970-01-01T00:00:00Z", 0, 0, 0},
      {"2024-02-29T12:34:56Z", 1709210096, 0, 0},
      {"2024-02-29T14:34:56+02:00", 1709210096, 0, 7200},
      {"2024-02-29T07:04:56-05:30", 1709210096, 0, -19800},
      {"2024-02-29T12:34:56.5Z", 1709210096, 500000000, 0},
      {"2024-02-29T12:34:56.123456789123+00:00", 1709210096, 123456789, 0},
      {"1969-12-31T23:59:59Z", -1, 0, 0},
      {"0001-01-01T00:00:00Z", -62135596800, 0, 0},
      {"9999-12-31T23:59:59+23:59", 253402300799 - 86340, 0, 86340},
  };
  for (const auto& c : cases) {
    const Timestamp t = parseRFC3339(c.in);
    EXPECT_EQ(t.unixSeconds, c.unixSeconds) << c.in;
    EXPECT_EQ(t.nanos, c.nanos) << c.in;
    EXPECT_EQ(t.offsetSeconds, c.offset) << c.in;
  }
}

// Faults in the fixed part up to the seconds get the general form as their reason, and a field out
// of its range is named. What follows the seconds is judged as a time zone, so a point without
// digits is reported there, as ".Z". The letters T and Z must be capitals.
TEST(ParseRFC3339, NamesTheTextAndTheReason) {
  const std::string form = "want YYYY-MM-DDTHH:MM:SS, an optional fraction, then Z or +hh:mm or -hh:mm";
  const struct {
    std::string in, reason;
  } cases[] = {
      {"2026-12-31", form},
      {"31.12.2026", form},
      {"2026-12-31 10:00:00Z", form},
      {"2026-12-31t10:00:00Z", form},
      {"2026-13-01T00:00:00Z", "month out of range"},
      {"2026-00-01T00:00:00Z", "month out of range"},
      {"2025-02-29T00:00:00Z", "day out of range"},
      {"2026-04-31T00:00:00Z", "day out of range"},
      {"2026-01-01T24:00:00Z", "hour out of range"},
      {"2026-01-01T00:60:00Z", "minute out of range"},
      {"2026-01-01T00:00:60Z", "second out of range"},
      {"2026-01-01T00:00:00", "missing time zone (Z or +hh:mm or -hh:mm)"},
      {"2026-01-01T00:00:00.Z", R"(invalid time zone ".Z" (want Z or +hh:mm or -hh:mm))"},
      {"2026-01-01T00:00:00+0200", R"(invalid time zone "+0200" (want Z or +hh:mm or -hh:mm))"},
      {"2026-01-01T00:00:00z", R"(invalid time zone "z" (want Z or +hh:mm or -hh:mm))"},
      {"2026-01-01T00:00:00Z ", R"(invalid time zone "Z " (want Z or +hh:mm or -hh:mm))"},
      {"2026-01-01T00:00:00+24:00", "time zone offset out of range"},
  };
  for (const auto& c : cases) {
    try {
      parseRFC3339(c.in);
      ADD_FAILURE() << "accepted " << c.in;
    } catch (const Error& e) {
      // The text is quoted in full, including a trailing blank that would otherwise be hard to
      // notice.
      EXPECT_EQ(std::string(e.what()), "parsing time \"" + c.in + "\": " + c.reason);
    }
  }
}

// The day is checked against the month and the leap year rule: 2000 is divisible by 400 and has a
// 29 February, 1900 is not and has none. The whole text must be the date, with no blank or time
// around it.
TEST(IsCalendarDate, ExactFormAndRealDays) {
  const struct {
    std::string in;
    bool want;
  } cases[] = {
      {"2026-12-31", true},  {"2024-02-29", true},  {"2000-02-29", true},  {"0000-01-01", true},
      {"2025-02-29", false}, {"1900-02-29", false}, {"2026-04-31", false}, {"2026-13-01", false},
      {"2026-00-10", false}, {"2026-01-00", false}, {"2026-1-01", false},  {"31.12.2026", false},
      {"2026-12-31T00:00:00Z", false}, {" 2026-12-31", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isCalendarDate(c.in), c.want) << c.in;
}

// A half hour past midnight at +02:00 is still 29 February in UTC, but the date shown is 1 March.
// The display form drops the seconds, and the RFC 3339 form cuts the fraction, so 59.999 stays 59.
// An offset of zero is written as Z even when it was read as +00:00.
TEST(TimeFormatting, UsesTheTimestampsOwnOffset) {
  const struct {
    std::string in, display, rfc3339, date;
  } cases[] = {
      {"2024-02-29T12:34:56Z", "2024-02-29 12:34", "2024-02-29T12:34:56Z", "2024-02-29"},
      {"2024-03-01T00:30:00+02:00", "2024-03-01 00:30", "2024-03-01T00:30:00+02:00", "2024-03-01"},
      {"2023-12-31T23:59:59.999-05:30", "2023-12-31 23:59", "2023-12-31T23:59:59-05:30", "2023-12-31"},
      {"1969-12-31T23:59:59Z", "1969-12-31 23:59", "1969-12-31T23:59:59Z", "1969-12-31"},
      {"2026-06-15T08:05:00+00:00", "2026-06-15 08:05", "2026-06-15T08:05:00Z", "2026-06-15"},
  };
  for (const auto& c : cases) {
    const Timestamp t = parseRFC3339(c.in);
    EXPECT_EQ(formatDisplay(t), c.display) << c.in;
    EXPECT_EQ(formatRFC3339(t), c.rfc3339) << c.in;
    EXPECT_EQ(formatDate(t), c.date) << c.in;
  }
  // The same instant shown in another offset changes the wall clock, not the instant.
  Timestamp t = parseRFC3339("2024-03-01T00:30:00+02:00");
  // unixSeconds stays as it is; without the two hours the clock reads 22:30 of the day before.
  t.offsetSeconds = 0;
  EXPECT_EQ(formatDisplay(t), "2024-02-29 22:30");
}

}  // namespace
}  // namespace vorl::base
