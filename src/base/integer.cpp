/*
 * Parses decimal text into 64-bit integers and reports failure in the result instead of throwing;
 * parseDigits and parseInt64 build on parseDecimal.
 */
#include "base/integer.h"

#include <charconv>

#include "base/quote.h"

namespace vorl::base {

ParsedInteger parseDecimal(std::string_view text) {
  // from_chars takes a leading '-' but not '+'.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without this, "+-5" would lose its plus and parse as -5.
    if (!text.empty() && text.front() == '-') return {0, IntegerError::Syntax};
  }
  ParsedInteger parsed;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed.value);
  if (ec == std::errc::result_out_of_range) return {0, IntegerError::Range};
  // from_chars succeeds on "12x" and stops at the x, so the end has to be compared too.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return {0, IntegerError::Syntax};
  return parsed;
}

// Empty text passes the loop and is refused by parseDecimal.
ParsedInteger parseDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return {0, IntegerError::Syntax};
  }
  return parseDecimal(text);
}

std::string integerErrorText(std::string_view text, IntegerError error) {
  return "parsing " + quote(text) + (error == IntegerError::Range ? ": value out of range" : ": invalid syntax");
}

std::optional<int64_t> parseInt64(std::string_view text) {
  const ParsedInteger parsed = parseDecimal(text);
  if (parsed.error != IntegerError::None) return std::nullopt;
  return parsed.value;
}

}  // namespace vorl::base
