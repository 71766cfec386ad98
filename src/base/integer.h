#pragma once
// Integers typed by the user.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vorl::base {

/// `text` as a signed decimal 64-bit integer (optional "+" or "-", digits, nothing else);
/// nullopt when it is not one or is out of range.
std::optional<int64_t> parseInt64(std::string_view text);

}  // namespace vorl::base
