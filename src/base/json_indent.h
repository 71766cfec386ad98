#pragma once
// JSON texts re-indented for people, split into or joined into arrays and objects, without
// re-encoding tokens.
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorl::base {

/// `body` indented by two spaces a level with a final newline; tokens stay as written except
/// that <, >, &, U+2028 and U+2029 in strings become \u escapes. Throws base::Error for
/// invalid or empty input, JsonTooDeep (base/json_depth.h) for input nested too deeply.
std::string indentJSON(std::string_view body);

/// `body` indented as indentJSON does, written to `out` piece by piece (through one buffer)
/// once the whole input is known to be valid: invalid input writes nothing. Throws
/// base::Error for invalid input and when writing fails.
void writeIndentedJSON(std::ostream& out, std::string_view body);

/// One JSON array written as indentJSON writes it, element by element as they come (a listing
/// read page by page), through one buffer.
class IndentedArrayWriter {
 public:
  explicit IndentedArrayWriter(std::ostream& out);
  /// Appends one element, a JSON text; throws base::Error for an invalid one (the output so far
  /// is then cut short) and when writing fails.
  void add(std::string_view element);
  /// Writes out what the buffer holds (the elements so far).
  void flush();
  /// Writes the closing bracket ("[]" when no element came) and flushes.
  void finish();

 private:
  std::ostream& out_;
  std::string buffer_;
  std::size_t count_ = 0;
};

/// The JSON texts `documents` as the elements of one array, each kept as written.
std::string jsonArrayOf(const std::vector<std::string>& documents);

/// The elements of the JSON array `body`, each as written (null counts as an empty array).
/// Throws base::Error for invalid JSON or another kind of value.
std::vector<std::string> jsonArrayElements(std::string_view body);

/// Appends `text` to `out` as a JSON string (quotes, backslashes and control characters
/// escaped), as jsonObjectOf writes member names.
void appendJsonString(std::string& out, std::string_view text);

/// One object whose members are the names and JSON texts of `members`, in their order; the
/// texts are kept as written, the names written as JSON strings.
std::string jsonObjectOf(const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace vorl::base
