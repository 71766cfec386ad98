#pragma once
// Text helpers for messages: %q quoting and the base name of a path.
#include <string>
#include <string_view>

namespace vorl::base {

/// `s` in double quotes with escapes for quotes, backslashes and non-printable characters;
/// printable non-ASCII characters stay as they are.
std::string quote(std::string_view s);

/// Last element of a path after trailing slashes are removed; "." for an empty path, "/" for
/// a path of slashes only.
std::string baseName(std::string_view path);

}  // namespace vorl::base
