#include "api/issue_deadline.h"

#include "api/client.h"
#include "base/timefmt.h"
#include "base/url.h"

namespace vorl::api {

std::string deadlineWireValue(const std::string& date) {
  // The endpoint takes an RFC 3339 date-time; a bare date means its midnight UTC.
  if (base::isCalendarDate(date)) return date + "T00:00:00Z";
  try {
    base::parseRFC3339(date);
  } catch (const std::exception& e) {
    throw base::wrap("invalid deadline format (use ISO 8601 like 2026-12-31 or RFC3339)", e);
  }
  return date;
}

void Client::SetDeadline(const std::string& number, const std::string& date) {
  // null clears the deadline.
  nlohmann::json dueDate;
  if (!date.empty() && date != "none") dueDate = deadlineWireValue(date);
  RawResult(Do("POST", repoPath("/issues/") + base::pathEscape(number) + "/deadline", nlohmann::json{{"due_date", dueDate}}));
}

}  // namespace vorl::api
