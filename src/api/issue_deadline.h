#pragma once
// The wire form of an issue deadline.
#include <string>

namespace vorl::api {

/// The due_date the server takes for `date`: a calendar date "YYYY-MM-DD" as its midnight UTC,
/// an RFC 3339 time unchanged; throws "invalid deadline format (use ISO 8601 like 2026-12-31 or
/// RFC3339): %w" with the RFC 3339 parser's error for anything else.
std::string deadlineWireValue(const std::string& date);

}  // namespace vorl::api
