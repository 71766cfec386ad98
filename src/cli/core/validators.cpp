/*
 * Checks typed values before a request and compares the number in a reply with the one asked for;
 * failures are thrown as base::Error.
 */
#include "cli/core/validators.h"

#include "base/error.h"
#include "base/integer.h"
#include "base/timefmt.h"
#include "cli/core/sort_names.h"

namespace vorl::cli {

std::string checkedNumber(std::string_view text, std::string_view what) {
  const base::ParsedInteger parsed = base::parseDigits(text);
  if (parsed.error != base::IntegerError::None) {
    throw base::Error("invalid " + std::string(what) + ": " + base::integerErrorText(text, parsed.error));
  }
  return std::string(text);
}

int64_t answeredNumber(std::string_view typed, int64_t answered, std::string_view kind) {
  // The parse error is not looked at here, so typed must have passed checkedNumber first. Values
  // are compared, not text: "007" matches an answer of 7.
  const int64_t asked = base::parseDigits(typed).value;
  if (answered != asked) {
    throw base::Error("the server answered with " + std::string(kind) + " #" + std::to_string(answered) +
                      " when asked for #" + std::to_string(asked));
  }
  return asked;
}

cmd::ArgValidator numberArg(std::string what) {
  // Only the throw matters; the returned text is dropped. The lambda owns its copy of what, so the
  // validator can outlive this call.
  return [what = std::move(what)](const std::string& arg) { checkedNumber(arg, what); };
}

void checkPage(int64_t page) {
  if (page < 1) throw base::Error("page must be >= 1");
}

std::string checkedServerSort(const std::string& name) {
  // The server knows its own sort names (latest, recentupdate, ...) and ignores ours.
  const std::optional<std::string> value = serverSortValue(name);
  if (!value) throw base::Error("sort must be one of: created, updated, comments");
  return *value;
}

void checkSince(const std::string& since) {
  try {
    base::parseRFC3339(since);
  } catch (const std::exception& e) {
    throw base::wrap("invalid --since format (must be ISO 8601)", e);
  }
}

}  // namespace vorl::cli
