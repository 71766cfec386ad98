/*
 * Builds the search requests for issues and repositories and reads their answers. Both issue
 * searches take their parameters from one helper, which adds the server-wide ones only on request.
 * The Result specializations join the total from the response header with the records from the
 * body. For repositories the body is an envelope, whose own error text is preferred when the
 * search fails.
 */
#include "api/search.h"

#include <charconv>
#include <map>

#include "api/repo_ref.h"
#include "base/error.h"
#include "base/url.h"

namespace vorl::api {
namespace {

/// The query parameters of `q`; the server-wide ones only with `serverWide`.
std::map<std::string, std::string> searchParams(const IssueSearchQuery& q, bool serverWide) {
  std::map<std::string, std::string> params{
      {"state", q.state}, {"limit", std::to_string(q.limit)}, {"page", std::to_string(q.page)}};
  // The test is for presence, not for text: keywords given as "" still send an empty q, while
  // absent ones send none.
  if (q.keywords) params["q"] = *q.keywords;
  const std::pair<const char*, const std::string*> texts[] = {
      {"type", &q.type}, {"since", &q.since}, {"labels", &q.labels}, {"milestones", &q.milestones}};
  for (const auto& [key, value] : texts) {
    if (!value->empty()) params[key] = *value;
  }
  // A search inside one repository stops here, so an owner or switch set in the query is silently
  // ignored.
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

/// The "error" text of a search envelope {"ok": false, "error": ...}; empty when there is none.
std::string envelopeReason(const std::string& body) {
  // This runs while another failure is being handled. A body that is no envelope therefore yields
  // an empty text instead of a second exception that would hide the first.
  try {
    return decodeJSON<RepoSearchResult>(body).Error;
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

int64_t totalCount(const HttpResponse& response) {
  std::string text = response.header("X-Total-Count");
  std::string_view digits = text;
  // std::from_chars takes no leading plus, so "+7" is read as "7".
  if (digits.size() > 1 && digits.front() == '+') digits.remove_prefix(1);
  int64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Trailing characters and overflow count as not a number, so "7 items" gives -1 rather than 7.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return -1;
  return value;
}

Request searchIssues(const IssueSearchQuery& query) {
  // Presence alone is enough to refuse, so even empty keywords clash with reviewRequested. The
  // check comes before any request is built.
  if (query.keywords && query.reviewRequested) {
    throw base::Error("a search for review requests takes no keywords: the server's index misses team review requests");
  }
  return {"GET", "repos/issues/search?" + base::encodeQuery(searchParams(query, true)), std::nullopt};
}

Request searchRepoIssues(std::string_view owner, std::string_view name, const IssueSearchQuery& query) {
  return {"GET", repoPath({std::string(owner), std::string(name)}, "/issues?" + base::encodeQuery(searchParams(query, false))),
          std::nullopt};
}

Request searchRepos(int64_t page, int64_t limit) {
  const std::map<std::string, std::string> query{{"limit", std::to_string(limit)}, {"page", std::to_string(page)}};
  return {"GET", "repos/search?" + base::encodeQuery(query), std::nullopt};
}

Request searchRepos(const RepoSearchQuery& query) {
  std::map<std::string, std::string> params{
      {"q", query.keywords}, {"limit", std::to_string(query.limit)}, {"page", std::to_string(query.page)}};
  if (!query.sort.empty()) {
    params["sort"] = query.sort;
    // Names read from A to Z, so "alpha" sends no order. Other sorts, such as "stars", ask for the
    // highest or newest first.
    if (query.sort != "alpha") params["order"] = "desc";
  }
  if (query.ownerID != 0) {
    params["uid"] = std::to_string(query.ownerID);
    params["exclusive"] = "true";  // without it the server adds the repositories the account works on
  }
  return {"GET", "repos/search?" + base::encodeQuery(params), std::nullopt};
}

template <>
IssueSearch Result<IssueSearch>(const HttpResponse& response, SkippedMembers) {
  IssueSearch search;
  search.Total = totalCount(response);
  // The unnamed parameter is ignored: kUnlisted applies whatever the caller passes.
  search.Issues = Result<std::vector<Issue>>(response, kUnlisted);
  return search;
}

template <>
RepoSearch Result<RepoSearch>(const HttpResponse& response, SkippedMembers) {
  RepoSearch search;
  search.Total = totalCount(response);
  RepoSearchResult envelope;
  try {
    envelope = Result<RepoSearchResult>(response);
  } catch (const std::exception&) {
    // A failing search may say why in its envelope rather than in a message.
    if (response.status >= 300 && !response.bodyError) {
      const std::string reason = envelopeReason(response.body);
      if (!reason.empty()) throw base::Error(response.statusText() + ": " + reason);
    }
    throw;
  }
  // Reached when the envelope decoded without an exception, so its flag is the remaining sign of
  // failure. A fixed text stands in when the server gave no reason.
  if (!envelope.OK) {
    throw base::Error("repos/search: " + (envelope.Error.empty() ? std::string("server reported failure") : envelope.Error));
  }
  search.Repos = std::move(envelope.Data);
  return search;
}

}  // namespace vorl::api
