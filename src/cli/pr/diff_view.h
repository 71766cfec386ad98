#pragma once
// A unified diff for people: coloured by line kind and shown through the pager.
#include <string>
#include <string_view>
#include <vector>

namespace vorl::cli {

/// `diff` with header lines bold, additions green, removals red and hunk heads cyan; the colour
/// codes are bracketed as our own (base::verbatim).
std::string colorDiff(std::string_view diff);

/// The changed paths of `diff`, one a line, from its "diff --git a/X b/Y" headers (the new path).
std::string diffPaths(std::string_view diff);

/// The pager's argument vector: VORL_PAGER, else PAGER, else "less -FRX", split into words.
std::vector<std::string> pagerCommand();

}  // namespace vorl::cli
