/*
 * Turns a repository reference and arguments into Request values (method, path, optional JSON
 * body) without sending anything. Each path to a single issue goes through issuePath, which has
 * segment process the number before a suffix is added. Deadlines and label lists are converted
 * first, by deadlineWireValue and labelIDs, so a malformed date throws before a request exists.
 */
#include "api/issues.h"

#include <map>

#include "api/path_segment.h"
#include "base/error.h"
#include "base/timefmt.h"
#include "base/url.h"

namespace vorl::api {

// `rest` is appended unescaped, so callers must pass text that is already a valid path: number
// "12" with "/pin" ends in "/issues/12/pin".
std::string issuePath(const RepoRef& repo, std::string_view number, std::string_view rest) {
  return repoPath(repo, "/issues/" + segment("issue number", number) + std::string(rest));
}

Request listIssues(const RepoRef& repo, const IssueQuery& q) {
  std::map<std::string, std::string> query{{"type", "issues"},
                                           {"limit", std::to_string(q.limit)},
                                           {"page", std::to_string(q.page)}};
  // Pointers into `q` avoid copying the texts; `q` outlives the table.
  const std::pair<const char*, const std::string*> texts[] = {
      {"state", &q.state}, {"labels", &q.labels}, {"assignee", &q.assignee},
      {"assigned_by", &q.assignee}, {"since", &q.since}, {"sort", &q.sort}};
  for (const auto& [key, value] : texts) {
    if (!value->empty()) query[key] = *value;
  }
  // Zero means no filter; milestone 4 sends "4" under both keys.
  if (q.milestone != 0) query["milestone"] = query["milestones"] = std::to_string(q.milestone);
  return {"GET", repoPath(repo, "/issues?" + base::encodeQuery(query)), std::nullopt};
}

// Unlike listIssues, `state` is sent even when empty, as "state=".
Request listFirstIssues(const RepoRef& repo, std::string_view state) {
  return {"GET", repoPath(repo, "/issues?type=issues&state=" + base::queryEscape(state) + "&limit=50"),
          std::nullopt};
}

Request getIssue(const RepoRef& repo, std::string_view number) {
  return {"GET", issuePath(repo, number), std::nullopt};
}

Request createIssue(const RepoRef& repo, nlohmann::json fields) {
  return {"POST", repoPath(repo, "/issues"), std::move(fields)};
}

Request editIssue(const RepoRef& repo, std::string_view number, const nlohmann::json& changes) {
  return {"PATCH", issuePath(repo, number), changes};
}

Request deleteIssue(const RepoRef& repo, std::string_view number) {
  return {"DELETE", issuePath(repo, number), std::nullopt};
}

std::string deadlineWireValue(std::string_view date, std::string_view forms) {
  // The endpoint takes an RFC 3339 date-time; a bare date means its midnight UTC.
  if (base::isCalendarDate(date)) return std::string(date) + "T00:00:00Z";
  // The parse serves only as a check and its result is dropped, so a time with an offset goes out
  // as typed.
  try {
    base::parseRFC3339(date);
  } catch (const std::exception& e) {
    throw base::wrap("invalid deadline format (use " + std::string(forms) + ")", e);
  }
  return std::string(date);
}

Request setIssueDeadline(const RepoRef& repo, std::string_view number, const std::optional<std::string>& date) {
  nlohmann::json dueDate;  // null clears the deadline
  // Only nullopt clears; an empty string still goes through deadlineWireValue.
  if (date) dueDate = deadlineWireValue(*date);
  return {"POST", issuePath(repo, number, "/deadline"), nlohmann::json{{"due_date", dueDate}}};
}

nlohmann::json labelIDs(const std::vector<int64_t>& ids) {
  // An empty vector would convert to [], hence the explicit null; ids 3 and 5 give [3,5].
  return ids.empty() ? nlohmann::json(nullptr) : nlohmann::json(ids);
}

Request addIssueLabels(const RepoRef& repo, std::string_view number, const std::vector<int64_t>& ids) {
  return {"POST", issuePath(repo, number, "/labels"), nlohmann::json{{"labels", labelIDs(ids)}}};
}

Request replaceIssueLabels(const RepoRef& repo, std::string_view number, const std::vector<int64_t>& ids) {
  return {"PUT", issuePath(repo, number, "/labels"), nlohmann::json{{"labels", labelIDs(ids)}}};
}

// The id suffix is all that separates this request from clearIssueLabels: "/labels/7" removes one
// label, "/labels" removes them all.
Request removeIssueLabel(const RepoRef& repo, std::string_view number, int64_t id) {
  return {"DELETE", issuePath(repo, number, "/labels/" + std::to_string(id)), std::nullopt};
}

Request clearIssueLabels(const RepoRef& repo, std::string_view number) {
  return {"DELETE", issuePath(repo, number, "/labels"), std::nullopt};
}

Request listPinnedIssues(const RepoRef& repo) { return {"GET", repoPath(repo, "/issues/pinned"), std::nullopt}; }

Request pinIssue(const RepoRef& repo, std::string_view number) {
  return {"POST", issuePath(repo, number, "/pin"), std::nullopt};
}

Request unpinIssue(const RepoRef& repo, std::string_view number) {
  return {"DELETE", issuePath(repo, number, "/pin"), std::nullopt};
}

}  // namespace vorl::api
