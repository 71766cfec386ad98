#pragma once
// JSON texts re-indented for people, or joined into one array, without re-encoding tokens.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vorl::base {

/// `body` indented by two spaces a level with a final newline; tokens stay as written except
/// that <, >, &, U+2028 and U+2029 in strings become \u escapes. Throws base::Error for
/// invalid or empty input.
std::string indentJSON(std::string_view body);

/// `body` indented as indentJSON does, written to `out` piece by piece (through one buffer)
/// once the whole input is known to be valid: invalid input writes nothing. Throws
/// base::Error for invalid input and when writing fails.
void writeIndentedJSON(std::ostream& out, std::string_view body);

/// The JSON texts `documents` as the elements of one array, each kept as written.
std::string jsonArrayOf(const std::vector<std::string>& documents);

}  // namespace vorl::base
