#pragma once
// Integers typed by the user.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorl::base {

/// Why a text is not a decimal integer.
enum class IntegerError { None, Syntax, Range };

/// The value of a decimal integer text, or why there is none.
struct ParsedInteger {
  int64_t value = 0;
  IntegerError error = IntegerError::None;
};

/// `text` as a signed decimal 64-bit integer: optional "+" or "-", digits, nothing else.
ParsedInteger parseDecimal(std::string_view text);

/// `text` as a run of decimal digits only (no sign), the form of numbers that go into paths.
ParsedInteger parseDigits(std::string_view text);

/// The parser's error as a message: "parsing %q: invalid syntax" or "... value out of range".
std::string integerErrorText(std::string_view text, IntegerError error);

/// The same, with nullopt for a text that is not one or is out of range.
std::optional<int64_t> parseInt64(std::string_view text);

}  // namespace vorl::base
