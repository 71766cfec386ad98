#pragma once
// Splitting a line into words as a POSIX shell does, without running one: white space separates
// words, single quotes keep everything, double quotes keep all but \" \\ \$ \`, and a backslash
// outside quotes keeps the character after it. Nothing is expanded; the positions of the `$`
// signs that a shell would expand are kept so that a caller can substitute its own values.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorl::base {

/// One word, its quotes removed.
struct ShellWord {
  std::string text;
  /// Offsets into `text` of every `$` that stood outside single quotes and was not escaped.
  std::vector<std::size_t> dollars;

  bool operator==(const ShellWord&) const = default;
};

/// `word` as a shell reads it back as one word: as it is when it holds only characters no
/// shell treats specially, else in single quotes.
std::string shellQuote(std::string_view word);

/// The words of `line`; throws base::Error for an unterminated quote or a trailing backslash.
std::vector<ShellWord> splitShellWords(std::string_view line);

}  // namespace vorl::base
