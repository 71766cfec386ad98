#pragma once
// JSON texts re-indented for people, split into or joined into arrays and objects, without
// re-encoding tokens.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorl::base {

/// `body` indented by two spaces a level with a final newline; tokens stay as written except
/// that <, >, &, U+2028 and U+2029 in strings become \u escapes. Throws base::Error for
/// invalid or empty input.
std::string indentJSON(std::string_view body);

/// The JSON texts `documents` as the elements of one array, each kept as written.
std::string jsonArrayOf(const std::vector<std::string>& documents);

/// The elements of the JSON array `body`, each as written (null counts as an empty array).
/// Throws base::Error for invalid JSON or another kind of value.
std::vector<std::string> jsonArrayElements(std::string_view body);

/// One object whose members are the names and JSON texts of `members`, in their order; the
/// texts are kept as written, the names written as JSON strings.
std::string jsonObjectOf(const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace vorl::base
