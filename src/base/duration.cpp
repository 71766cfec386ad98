/*
 * Turns duration text into signed nanoseconds or whole seconds, and seconds back into text.
 * parseDurationNanos eats a view of the text from the front, one number and unit at a time, and
 * adds the terms up as an unsigned magnitude, with the sign applied at the end. Its helpers take
 * that view by reference and leave it at the first character they did not use, so each step relies
 * on the one before.
 */
#include "base/duration.h"

#include <cstddef>
#include <limits>

#include "base/error.h"
#include "base/quote.h"

namespace vorl::base {
namespace {

// 2^63 fits an unsigned 64-bit integer but not a signed one, so magnitudes stay unsigned until the
// sign is known.
constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;  // magnitude of the most negative value

struct Unit {
  std::string_view name;
  std::uint64_t nanos;
};

constexpr Unit kUnits[] = {
    {"ns", 1},
    {"us", 1'000},
    {"\u00B5s", 1'000},  // micro sign
    {"\u03BCs", 1'000},  // Greek mu
    {"ms", 1'000'000},
    {"s", 1'000'000'000},
    {"m", 60'000'000'000},
    {"h", 3'600'000'000'000},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// The leading digits of `s` (consumed) as a number; `overflow` set when it does not fit below kLimit.
std::uint64_t leadingInt(std::string_view& s, bool& overflow) {
  std::uint64_t x = 0;
  std::size_t i = 0;
  for (; i < s.size() && isDigit(s[i]); ++i) {
    // Digits are still consumed after an overflow, so the caller's view ends up at the unit either
    // way. The bound keeps x * 10 + 9 from wrapping: 9223372036854775808 passes, one more sets
    // `overflow`.
    if (overflow || x > kLimit / 10) {
      overflow = true;
      continue;
    }
    x = x * 10 + static_cast<std::uint64_t>(s[i] - '0');
    overflow = x > kLimit;
  }
  s.remove_prefix(i);
  return x;
}

/// The leading digits of `s` (consumed) as a fraction `value / scale`; digits beyond what fits
/// are dropped, as they cannot change the result by a nanosecond.
void leadingFraction(std::string_view& s, std::uint64_t& value, double& scale) {
  value = 0;
  scale = 1;
  bool full = false;
  std::size_t i = 0;
  for (; i < s.size() && isDigit(s[i]); ++i) {
    if (full) continue;
    if (value > (kLimit - 1) / 10) {
      full = true;
      continue;
    }
    const std::uint64_t next = value * 10 + static_cast<std::uint64_t>(s[i] - '0');
    if (next > kLimit) {
      full = true;
      continue;
    }
    value = next;
    scale *= 10;
  }
  s.remove_prefix(i);
}

}  // namespace

std::int64_t parseDurationNanos(std::string_view text) {
  std::string_view s = text;
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Tested after the sign, so "-0" and "+0" pass too, while "00" goes on and fails for want of a
  // unit.
  if (s == "0") return 0;
  if (s.empty()) throw Error("no number");
  std::uint64_t total = 0;
  while (!s.empty()) {
    if (!isDigit(s.front()) && s.front() != '.') throw Error("expected a number at " + quote(s));
    const std::string_view numberStart = s;
    bool overflow = false;
    std::uint64_t whole = leadingInt(s, overflow);
    const bool hasWhole = s.size() != numberStart.size();
    std::uint64_t fraction = 0;
    double scale = 1;
    bool hasFraction = false;
    if (!s.empty() && s.front() == '.') {
      s.remove_prefix(1);
      const std::size_t before = s.size();
      leadingFraction(s, fraction, scale);
      hasFraction = s.size() != before;
    }
    // One side of the point is enough: "5.s" and ".5s" are numbers, "." is not.
    if (!hasWhole && !hasFraction) throw Error("expected a number at " + quote(numberStart));
    if (overflow) throw Error("out of range");
    const std::string_view number = numberStart.substr(0, numberStart.size() - s.size());

    // The unit runs up to the next digit or point, which splits "1h30m"; a space joins the name,
    // so "1h 30m" fails on the unknown unit "h ".
    std::size_t unitLength = 0;
    while (unitLength < s.size() && s[unitLength] != '.' && !isDigit(s[unitLength])) ++unitLength;
    const std::string_view unitName = s.substr(0, unitLength);
    s.remove_prefix(unitLength);
    if (unitName.empty()) throw Error("missing unit after " + std::string(number));
    const Unit* unit = nullptr;
    for (const Unit& u : kUnits) {
      if (u.name == unitName) unit = &u;
    }
    if (unit == nullptr) throw Error("unknown unit " + quote(unitName));

    // Dividing the limit avoids a product that wraps: for hours it gives 2562047, so "2562048h"
    // stops here.
    if (whole > kLimit / unit->nanos) throw Error("out of range");
    whole *= unit->nanos;
    if (fraction > 0) {
      // For "1.5h", 5 * (3.6e12 / 10) adds 1.8e12 to 3.6e12. The cast truncates, so "0.5ns" adds
      // 0.
      whole += static_cast<std::uint64_t>(static_cast<double>(fraction) * (static_cast<double>(unit->nanos) / scale));
      if (whole > kLimit) throw Error("out of range");
    }
    total += whole;
    if (total > kLimit) throw Error("out of range");
  }
  // The magnitude 2^63 has no positive signed counterpart to negate, so it maps straight to the
  // minimum.
  if (negative) return total == kLimit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(total);
  if (total > kLimit - 1) throw Error("out of range");
  return static_cast<std::int64_t>(total);
}

std::int64_t parseDuration(std::string_view text) {
  std::int64_t nanos = 0;
  try {
    nanos = parseDurationNanos(text);
  } catch (const Error& e) {
    throw wrap("invalid duration " + quote(text), e);
  }
  // Checked before the division, which would turn "-1ms" into an acceptable 0.
  if (nanos < 0) throw Error("duration cannot be negative");
  return nanos / 1'000'000'000;
}

std::string formatDuration(std::int64_t seconds) {
  if (seconds == 0) return "0s";
  // The magnitude as unsigned, so that the most negative count has one too.
  const std::uint64_t magnitude =
      seconds < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
  const std::uint64_t hours = magnitude / 3600;
  const std::uint64_t minutes = magnitude / 60 % 60;
  const std::uint64_t secs = magnitude % 60;
  std::string out = seconds < 0 ? "-" : "";
  if (hours > 0) out += std::to_string(hours) + "h";
  // Tests the whole magnitude, not `minutes`, so 3600 gives "1h0m0s" and no middle part is
  // skipped.
  if (magnitude >= 60) out += std::to_string(minutes) + "m";
  return out + std::to_string(secs) + "s";
}

}  // namespace vorl::base
