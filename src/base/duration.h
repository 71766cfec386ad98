#pragma once
// Durations as people type them ("1h30m", "1.5h", "45s") and as the program shows them.
#include <cstdint>
#include <string>
#include <string_view>

namespace vorl::base {

/// Nanoseconds of `text`: an optional sign, then one or more decimal numbers, each with an
/// optional fraction and a unit (ns, us, µs, ms, s, m, h); a lone "0" needs no unit. Throws
/// base::Error naming what is wrong.
std::int64_t parseDurationNanos(std::string_view text);

/// Whole seconds of a duration that is not negative, a fraction of a second dropped. Fails with
/// "invalid duration %q: <reason>" or "duration cannot be negative".
std::int64_t parseDuration(std::string_view text);

/// "0s", "59s", "12m5s", "25h3m7s" (hours never fold into days); negative counts get a "-".
std::string formatDuration(std::int64_t seconds);

}  // namespace vorl::base
