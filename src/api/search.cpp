#include "api/search.h"

#include <charconv>
#include <map>

#include "base/error.h"
#include "base/url.h"

namespace vorl::api {
namespace {

/// The query parameters of `q`; the server-wide ones only with `serverWide`.
std::map<std::string, std::string> searchParams(const IssueSearchQuery& q, bool serverWide) {
  std::map<std::string, std::string> params{
      {"type", q.type}, {"state", q.state}, {"limit", std::to_string(q.limit)}, {"page", std::to_string(q.page)}};
  if (q.keywords) params["q"] = *q.keywords;
  const std::pair<const char*, const std::string*> texts[] = {
      {"since", &q.since}, {"labels", &q.labels}, {"milestones", &q.milestones}};
  for (const auto& [key, value] : texts) {
    if (!value->empty()) params[key] = *value;
  }
  if (!serverWide) return params;
  if (!q.owner.empty()) params["owner"] = q.owner;
  const std::pair<const char*, bool> switches[] = {
      {"assigned", q.assigned}, {"created", q.created}, {"mentioned", q.mentioned},
      {"review_requested", q.reviewRequested}};
  for (const auto& [key, on] : switches) {
    if (on) params[key] = "true";
  }
  return params;
}

/// The "X-Total-Count" header as a decimal integer; -1 when missing or not a number.
int64_t totalCount(const HttpResponse& response) {
  std::string text = response.header("X-Total-Count");
  std::string_view digits = text;
  if (digits.size() > 1 && digits.front() == '+') digits.remove_prefix(1);
  int64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return -1;
  return value;
}

}  // namespace

Request searchIssues(const IssueSearchQuery& query) {
  return {"GET", "repos/issues/search?" + base::encodeQuery(searchParams(query, true)), std::nullopt};
}

Request searchRepoIssues(std::string_view owner, std::string_view name, const IssueSearchQuery& query) {
  return {"GET",
          "repos/" + base::pathEscape(owner) + "/" + base::pathEscape(name) + "/issues?" +
              base::encodeQuery(searchParams(query, false)),
          std::nullopt};
}

Request searchRepos(int64_t page, int64_t limit) {
  const std::map<std::string, std::string> query{{"limit", std::to_string(limit)}, {"page", std::to_string(page)}};
  return {"GET", "repos/search?" + base::encodeQuery(query), std::nullopt};
}

template <>
IssueSearch Result<IssueSearch>(const HttpResponse& response) {
  IssueSearch search;
  search.Total = totalCount(response);
  search.Issues = Result<std::vector<Issue>>(response);
  return search;
}

template <>
RepoSearch Result<RepoSearch>(const HttpResponse& response) {
  RepoSearch search;
  search.Total = totalCount(response);
  auto envelope = Result<RepoSearchResult>(response);
  if (!envelope.OK) throw base::Error("repos/search: server reported failure");
  search.Repos = std::move(envelope.Data);
  return search;
}

}  // namespace vorl::api
