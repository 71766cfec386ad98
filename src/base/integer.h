#pragma once
// Integers typed by the user.
#include <cstdint>
#include <optional>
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

/// The same, with nullopt for a text that is not one or is out of range.
std::optional<int64_t> parseInt64(std::string_view text);

}  // namespace vorl::base
