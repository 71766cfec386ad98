#pragma once
// Re-indents a JSON text for people without re-encoding its tokens.
#include <string>
#include <string_view>

namespace vorl::base {

/// `body` indented by two spaces a level with a final newline; tokens stay as written except
/// that <, >, &, U+2028 and U+2029 in strings become \u escapes. Throws base::Error for
/// invalid or empty input.
std::string indentJSON(std::string_view body);

}  // namespace vorl::base
