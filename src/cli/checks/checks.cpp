/*
 * Sorts check and task states into symbols, counts and an exit status, and vets names for secrets
 * and variables. For a set of checks, countChecks makes the tally that checksSummary words and
 * checksExitStatus reduces to a number. Symbols are chosen separately from the counts, so a new
 * state needs adding in both places.
 */
#include "cli/checks/checks.h"

#include <array>

#include "base/quote.h"

namespace vorl::cli {

std::string_view checkSymbol(std::string_view state) {
  if (state == "success") return "✓";
  if (state == "failure" || state == "error") return "✗";
  if (state == "pending") return "•";
  if (state == "warning") return "-";
  return "?";
}

// The colour follows from the symbol, not the state, so "failure" and "error" share red. A symbol
// changed in checkSymbol must change here too, or it loses its colour.
std::string coloredCheckSymbol(const Palette& palette, std::string_view state) {
  const std::string_view symbol = checkSymbol(state);
  if (symbol == "✓") return palette.toned(symbol, Palette::Tone::Green);
  if (symbol == "✗") return palette.toned(symbol, Palette::Tone::Red);
  if (symbol == "•") return palette.toned(symbol, Palette::Tone::Yellow);
  return std::string(symbol);
}

std::string_view taskSymbol(std::string_view status) {
  if (status == "success") return "✓";
  if (status == "failure") return "✗";
  if (status == "running" || status == "waiting" || status == "blocked") return "•";
  if (status == "cancelled" || status == "skipped") return "-";
  return "?";
}

CheckCounts countChecks(const std::vector<api::CommitStatus>& statuses) {
  CheckCounts counts;
  for (const auto& s : statuses) {
    if (s.Status == "success") {
      ++counts.successful;
    } else if (s.Status == "failure" || s.Status == "error") {
      ++counts.failing;
    } else if (s.Status == "warning") {
      ++counts.warnings;
    } else {
      // Unknown states land here, although checkSymbol shows them as "?"; one of them is enough to
      // prevent exit status 0.
      ++counts.pending;
    }
  }
  return counts;
}

std::string checksSummary(const CheckCounts& c) {
  std::string text = std::to_string(c.successful) + " successful, " + std::to_string(c.failing) + " failing, " +
                     std::to_string(c.pending) + " pending";
  // Counts of 3, 1, 0 and 2 warnings give "3 successful, 1 failing, 0 pending, 2 with warnings".
  if (c.warnings > 0) text += ", " + std::to_string(c.warnings) + " with warnings";
  return text;
}

// Failure outranks waiting: 1 failing and 3 pending give 1. Warnings do not affect the result, and
// no checks at all give 0.
int checksExitStatus(const CheckCounts& c) {
  if (c.failing > 0) return 1;
  return c.pending > 0 ? 8 : 0;
}

std::string actionsNameProblem(std::string_view name) {
  const auto quoted = base::quote(std::string(name));
  // Must come before the front() call below, which needs a non-empty name.
  if (name.empty()) return "a name is required";
  for (const char c : name) {
    // Explicit ASCII ranges keep the locale out of it; each byte of an accented letter is refused.
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && c != '_' && !(c >= '0' && c <= '9')) {
      return "invalid name " + quoted + ": use letters, digits and underscores only";
    }
  }
  if (name.front() >= '0' && name.front() <= '9') return "invalid name " + quoted + ": it starts with a digit";
  // Prefixes are matched without regard to case: "github_token" is refused, while "MY_GITHUB_X"
  // passes because only the start counts.
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  for (const std::string_view prefix : std::array<std::string_view, 3>{"GITEA_", "GITHUB_", "FORGEJO_"}) {
    if (upper.starts_with(prefix)) {
      return "invalid name " + quoted + ": the prefix " + std::string(prefix) + " is kept for the runner's own";
    }
  }
  return "";
}

}  // namespace vorl::cli
