#include "base/timefmt.h"

#include <cstdio>
#include <utility>

#include "base/error.h"
#include "base/quote.h"

namespace vorl::base {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

struct CivilDate {
  int64_t year = 1970;
  unsigned month = 1;
  unsigned day = 1;
};

bool isLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned daysInMonth(int64_t year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
int64_t daysFromCivil(CivilDate date) {
  const int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (date.month > 2 ? date.month - 3 : date.month + 9) + 2) / 5 + date.day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

CivilDate civilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0), month, doy - (153 * mp + 2) / 5 + 1};
}

bool allDigits(std::string_view s) {
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

/// The value of `s`, which holds only digits.
unsigned digitsValue(std::string_view s) {
  unsigned v = 0;
  for (const char c : s) v = v * 10 + static_cast<unsigned>(c - '0');
  return v;
}

/// True when `s` has digits at every position of `layout` marked 'd' and the layout's other bytes.
bool matchesLayout(std::string_view s, std::string_view layout) {
  if (s.size() != layout.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (layout[i] == 'd' ? !allDigits(s.substr(i, 1)) : s[i] != layout[i]) return false;
  }
  return true;
}

constexpr std::string_view kDateLayout = "dddd-dd-dd";
constexpr std::string_view kDateTimeLayout = "dddd-dd-ddTdd:dd:dd";

/// Parses a text that matches kDateLayout; throws the reason when the month or day does not exist.
CivilDate parseDate(std::string_view s) {
  CivilDate date{digitsValue(s.substr(0, 4)), digitsValue(s.substr(5, 2)), digitsValue(s.substr(8, 2))};
  if (date.month < 1 || date.month > 12) throw Error("month out of range");
  if (date.day < 1 || date.day > daysInMonth(date.year, date.month)) throw Error("day out of range");
  return date;
}

/// Seconds east of UTC for "Z" or "+hh:mm"/"-hh:mm".
int32_t parseOffset(std::string_view s) {
  if (s == "Z") return 0;
  if (s.empty()) throw Error("missing time zone (Z or +hh:mm or -hh:mm)");
  if ((s[0] != '+' && s[0] != '-') || !matchesLayout(s.substr(1), "dd:dd")) {
    throw Error("invalid time zone " + quote(s) + " (want Z or +hh:mm or -hh:mm)");
  }
  const unsigned hours = digitsValue(s.substr(1, 2));
  const unsigned minutes = digitsValue(s.substr(4, 2));
  if (hours > 23 || minutes > 59) throw Error("time zone offset out of range");
  const auto seconds = static_cast<int32_t>(hours * 3600 + minutes * 60);
  return s[0] == '-' ? -seconds : seconds;
}

Timestamp parseTimestamp(std::string_view s) {
  if (!matchesLayout(s.substr(0, kDateTimeLayout.size()), kDateTimeLayout)) {
    throw Error("want YYYY-MM-DDTHH:MM:SS, an optional fraction, then Z or +hh:mm or -hh:mm");
  }
  const CivilDate date = parseDate(s.substr(0, kDateLayout.size()));
  const unsigned hour = digitsValue(s.substr(11, 2));
  const unsigned minute = digitsValue(s.substr(14, 2));
  const unsigned second = digitsValue(s.substr(17, 2));
  if (hour > 23) throw Error("hour out of range");
  if (minute > 59) throw Error("minute out of range");
  if (second > 59) throw Error("second out of range");

  std::string_view rest = s.substr(kDateTimeLayout.size());
  Timestamp t;
  if (rest.size() >= 2 && rest[0] == '.' && allDigits(rest.substr(1, 1))) {
    std::size_t end = 1;
    int32_t scale = 100000000;
    for (; end < rest.size() && allDigits(rest.substr(end, 1)); ++end) {
      t.nanos += scale * (rest[end] - '0');  // digits beyond nanoseconds add nothing
      scale /= 10;
    }
    rest = rest.substr(end);
  }
  t.offsetSeconds = parseOffset(rest);
  t.unixSeconds = daysFromCivil(date) * kSecondsPerDay + hour * 3600 + minute * 60 + second - t.offsetSeconds;
  return t;
}

/// Date and seconds of the day at the timestamp's own offset.
std::pair<CivilDate, int64_t> localParts(const Timestamp& t) {
  const int64_t local = t.unixSeconds + t.offsetSeconds;
  int64_t days = local / kSecondsPerDay;
  if (local % kSecondsPerDay < 0) --days;
  return {civilFromDays(days), local - days * kSecondsPerDay};
}

std::string formatted(const char* format, auto... values) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, values...);
  return buf;
}

std::string dateText(const CivilDate& d) {
  return formatted("%04lld-%02u-%02u", static_cast<long long>(d.year), d.month, d.day);
}

}  // namespace

Timestamp parseRFC3339(std::string_view text) {
  try {
    return parseTimestamp(text);
  } catch (const Error& e) {
    throw wrap("parsing time " + quote(text), e);
  }
}

bool isCalendarDate(std::string_view text) {
  if (!matchesLayout(text, kDateLayout)) return false;
  try {
    parseDate(text);
    return true;
  } catch (const Error&) {
    return false;
  }
}

std::string formatDisplay(const Timestamp& t) {
  const auto [date, seconds] = localParts(t);
  return dateText(date) + formatted(" %02u:%02u", static_cast<unsigned>(seconds / 3600),
                                    static_cast<unsigned>(seconds % 3600 / 60));
}

std::string formatRFC3339(const Timestamp& t) {
  const auto [date, seconds] = localParts(t);
  std::string out = dateText(date) + formatted("T%02u:%02u:%02u", static_cast<unsigned>(seconds / 3600),
                                               static_cast<unsigned>(seconds % 3600 / 60),
                                               static_cast<unsigned>(seconds % 60));
  if (t.offsetSeconds == 0) return out + "Z";
  const int32_t magnitude = t.offsetSeconds < 0 ? -t.offsetSeconds : t.offsetSeconds;
  return out + formatted("%c%02d:%02d", t.offsetSeconds < 0 ? '-' : '+', magnitude / 3600, magnitude % 3600 / 60);
}

std::string formatDate(const Timestamp& t) { return dateText(localParts(t).first); }

}  // namespace vorl::base
