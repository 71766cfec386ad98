#include "api/issues.h"

#include <map>

#include "base/error.h"
#include "base/timefmt.h"
#include "base/url.h"

namespace vorl::api {

std::string issuePath(const Client& client, std::string_view number, std::string_view rest) {
  return client.repoPath("/issues/" + base::pathEscape(number) + std::string(rest));
}

Request listIssues(const Client& client, const IssueQuery& q) {
  std::map<std::string, std::string> query{{"type", "issues"},
                                           {"limit", std::to_string(q.limit)},
                                           {"page", std::to_string(q.page)}};
  const std::pair<const char*, const std::string*> texts[] = {
      {"state", &q.state}, {"labels", &q.labels}, {"assignee", &q.assignee},
      {"assigned_by", &q.assignee}, {"since", &q.since}, {"sort", &q.sort}};
  for (const auto& [key, value] : texts) {
    if (!value->empty()) query[key] = *value;
  }
  if (q.milestone != 0) query["milestone"] = query["milestones"] = std::to_string(q.milestone);
  return {"GET", client.repoPath("/issues?" + base::encodeQuery(query)), std::nullopt};
}

Request listFirstIssues(const Client& client, std::string_view state) {
  return {"GET", client.repoPath("/issues?type=issues&state=" + base::queryEscape(state) + "&limit=50"),
          std::nullopt};
}

Request getIssue(const Client& client, std::string_view number) {
  return {"GET", issuePath(client, number), std::nullopt};
}

Request createIssue(const Client& client, nlohmann::json fields) {
  return {"POST", client.repoPath("/issues"), std::move(fields)};
}

Request editIssue(const Client& client, std::string_view number, const nlohmann::json& changes) {
  return {"PATCH", issuePath(client, number), changes};
}

Request deleteIssue(const Client& client, std::string_view number) {
  return {"DELETE", issuePath(client, number), std::nullopt};
}

std::string deadlineWireValue(std::string_view date, std::string_view forms) {
  // The endpoint takes an RFC 3339 date-time; a bare date means its midnight UTC.
  if (base::isCalendarDate(date)) return std::string(date) + "T00:00:00Z";
  try {
    base::parseRFC3339(date);
  } catch (const std::exception& e) {
    throw base::wrap("invalid deadline format (use " + std::string(forms) + ")", e);
  }
  return std::string(date);
}

Request setIssueDeadline(const Client& client, std::string_view number, const std::optional<std::string>& date) {
  nlohmann::json dueDate;  // null clears the deadline
  if (date) dueDate = deadlineWireValue(*date);
  return {"POST", issuePath(client, number, "/deadline"), nlohmann::json{{"due_date", dueDate}}};
}

nlohmann::json labelIDs(const std::vector<int64_t>& ids) {
  return ids.empty() ? nlohmann::json(nullptr) : nlohmann::json(ids);
}

Request addIssueLabels(const Client& client, std::string_view number, const std::vector<int64_t>& ids) {
  return {"POST", issuePath(client, number, "/labels"), nlohmann::json{{"labels", labelIDs(ids)}}};
}

Request replaceIssueLabels(const Client& client, std::string_view number, const std::vector<int64_t>& ids) {
  return {"PUT", issuePath(client, number, "/labels"), nlohmann::json{{"labels", labelIDs(ids)}}};
}

Request removeIssueLabel(const Client& client, std::string_view number, int64_t id) {
  return {"DELETE", issuePath(client, number, "/labels/" + std::to_string(id)), std::nullopt};
}

Request clearIssueLabels(const Client& client, std::string_view number) {
  return {"DELETE", issuePath(client, number, "/labels"), std::nullopt};
}

Request listPinnedIssues(const Client& client) { return {"GET", client.repoPath("/issues/pinned"), std::nullopt}; }

Request pinIssue(const Client& client, std::string_view number) {
  return {"POST", issuePath(client, number, "/pin"), std::nullopt};
}

Request unpinIssue(const Client& client, std::string_view number) {
  return {"DELETE", issuePath(client, number, "/pin"), std::nullopt};
}

}  // namespace vorl::api
