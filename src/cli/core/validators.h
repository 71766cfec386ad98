#pragma once
// Checks of positional arguments and flag values that run before anything is sent.
#include <cstdint>
#include <string>
#include <string_view>

#include "cmd/args.h"

namespace vorl::cli {

/// `text` unchanged when it is a run of decimal digits within 64 bits (so it can go into a
/// path as typed: "007" stays "007"); otherwise throws "invalid <what>: <parser's error>".
std::string checkedNumber(std::string_view text, std::string_view what);

/// The number `typed` (as checkedNumber takes it) when the server's answer is about it: throws
/// "the server answered with KIND #N when asked for #M" when `answered` is another.
int64_t answeredNumber(std::string_view typed, int64_t answered, std::string_view kind);

/// An argument validator for checkedNumber(arg, what): "issue number", "pull request number",
/// "comment id", "time id".
cmd::ArgValidator numberArg(std::string what);

/// Throws "page must be >= 1" for a page below 1.
void checkPage(int64_t page);
/// The server's sort name for `name` (created, updated, comments); throws
/// "sort must be one of: created, updated, comments".
std::string checkedServerSort(const std::string& name);
/// Throws "invalid --since format (must be ISO 8601): %w" unless `since` is an RFC 3339 time.
void checkSince(const std::string& since);

}  // namespace vorl::cli
