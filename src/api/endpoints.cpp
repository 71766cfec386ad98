/*
 * Turns lookups and listings into GET requests that carry no body, and leaves sending them to the
 * caller. Repository-bound paths go through the client's repoPath, while the search, user and
 * version requests use fixed paths that need no client. Filters end up in the query string, either
 * encoded from a map or appended by hand.
 */
#include "api/endpoints.h"

#include "base/url.h"

namespace vorl::api {
namespace {

std::string segment(std::string_view number) { return base::pathEscape(number); }

}  // namespace

Request listIssues(const Client& client, const IssueQuery& q) {
  std::map<std::string, std::string> query{{"type", "issues"},
                                           {"limit", std::to_string(q.limit)},
                                           {"page", std::to_string(q.page)}};
  // Pointers avoid copying the filter texts, and assignee is listed twice to fill two keys: "ann"
  // yields both assignee=ann and assigned_by=ann.
  const std::pair<const char*, const std::string*> texts[] = {
      {"state", &q.state}, {"labels", &q.labels}, {"assignee", &q.assignee},
      {"assigned_by", &q.assignee}, {"since", &q.since}, {"sort", &q.sort}};
  for (const auto& [key, value] : texts) {
    // An empty filter is dropped here, whereas limit and page above are sent even when zero.
    if (!value->empty()) query[key] = *value;
  }
  if (q.milestone != 0) query["milestone"] = query["milestones"] = std::to_string(q.milestone);
  return {"GET", client.repoPath("/issues?" + base::encodeQuery(query)), std::nullopt};
}

Request getIssue(const Client& client, std::string_view number) {
  return {"GET", client.repoPath("/issues/" + segment(number)), std::nullopt};
}

Request listPulls(const Client& client, std::string_view state, int64_t limit, int64_t page) {
  // Unlike in listIssues, an empty state is still put in the query.
  const std::map<std::string, std::string> query{
      {"state", std::string(state)}, {"limit", std::to_string(limit)}, {"page", std::to_string(page)}};
  return {"GET", client.repoPath("/pulls?" + base::encodeQuery(query)), std::nullopt};
}

Request getPull(const Client& client, std::string_view number) {
  return {"GET", client.repoPath("/pulls/" + segment(number)), std::nullopt};
}

Request listLabels(const Client& client) { return {"GET", client.repoPath("/labels?limit=50"), std::nullopt}; }

Request listMilestones(const Client& client, std::string_view state, int64_t limit) {
  return {"GET",
          client.repoPath("/milestones?state=" + base::queryEscape(state) + "&limit=" + std::to_string(limit)),
          std::nullopt};
}

Request getMilestone(const Client& client, int64_t id) {
  return {"GET", client.repoPath("/milestones/" + std::to_string(id)), std::nullopt};
}

Request searchIssues(const std::map<std::string, std::string>& query) {
  return {"GET", "repos/issues/search?" + base::encodeQuery(query), std::nullopt};
}

Request currentUser() { return {"GET", "user", std::nullopt}; }

Request serverVersion() { return {"GET", "version", std::nullopt}; }

}  // namespace vorl::api
