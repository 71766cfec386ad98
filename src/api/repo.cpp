/*
 * Runs the client's calls for labels, milestones, issues, pull requests, assignees and repository
 * search. A method sends its request through Do, or through Send when a shared builder made the
 * request, then passes the answer to Result, which turns it into records. Deletions go through
 * RawResult, as they return no record. The two searches also read the total from a response
 * header, so they keep the whole response until both header and body have been used.
 */
#include "api/repo.h"

#include <charconv>
#include <type_traits>

#include "api/client.h"
#include "api/endpoints.h"
#include "base/url.h"

namespace vorl::api {
namespace {

/// The "X-Total-Count" header as a decimal integer; -1 when missing or not a number.
int64_t totalCount(const HttpResponse& response) {
  // The string is kept in a local because `digits` only views its characters.
  std::string text = response.header("X-Total-Count");
  std::string_view digits = text;
  // std::from_chars accepts a minus sign but no plus, so "+42" is cut to "42" first. A lone "+" is
  // left alone and then fails to parse.
  if (digits.size() > 1 && digits.front() == '+') digits.remove_prefix(1);
  int64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be consumed: "12abc" stops at "a" and gives -1, as does a number too large
  // for int64_t.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return -1;
  return value;
}

/// The plain text of a filter value; nullopt when the filter is to be left out.
std::optional<std::string> filterText(const FilterValue& value) {
  // Only an absent value or an empty string drops the filter. False and 0 are real values and are
  // sent as "false" and "0".
  return std::visit(
      [](const auto& v) -> std::optional<std::string> {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          return std::nullopt;
        } else if constexpr (std::is_same_v<V, std::string>) {
          if (v.empty()) return std::nullopt;
          return v;
        } else if constexpr (std::is_same_v<V, bool>) {
          return std::string(v ? "true" : "false");
        } else {
          return std::to_string(v);
        }
      },
      value);
}

}  // namespace

std::vector<Label> Client::FetchLabels() { return Result<std::vector<Label>>(Send(listLabels(*this))); }

Label Client::CreateLabel(const std::string& name, const std::string& color, const std::string& description) {
  nlohmann::json body{{"name", name}, {"color", color}};
  // The key is added only for a non-empty text, so a label without a description sends just its
  // name and color.
  if (!description.empty()) body["description"] = description;
  return Result<Label>(Do("POST", repoPath("/labels"), body));
}

Label Client::UpdateLabel(int64_t id, const nlohmann::json& fields) {
  return Result<Label>(Do("PATCH", repoPath("/labels/") + std::to_string(id), fields));
}

void Client::DeleteLabel(int64_t id) { RawResult(Do("DELETE", repoPath("/labels/") + std::to_string(id))); }

std::vector<Milestone> Client::FetchMilestones(const std::string& state) {
  return Result<std::vector<Milestone>>(Send(listMilestones(*this, state, 50)));
}

Milestone Client::FetchMilestone(int64_t id) {
  return Result<Milestone>(Send(getMilestone(*this, id)));
}

Milestone Client::CreateMilestone(const nlohmann::json& fields) {
  return Result<Milestone>(Do("POST", repoPath("/milestones"), fields));
}

Milestone Client::UpdateMilestone(int64_t id, const nlohmann::json& fields) {
  return Result<Milestone>(Do("PATCH", repoPath("/milestones/") + std::to_string(id), fields));
}

void Client::DeleteMilestone(int64_t id) {
  RawResult(Do("DELETE", repoPath("/milestones/") + std::to_string(id)));
}

std::vector<Issue> Client::FetchIssues(const std::string& state) {
  // One request with a limit of 50 is made and no later page is asked for.
  return Result<std::vector<Issue>>(Do("GET", repoPath("/issues?type=issues&state=") + state + "&limit=50"));
}

std::vector<Issue> Client::FetchIssuesWithFilters(const IssueFilters& filters) {
  // These defaults go in first so that a filter can replace them: a "limit" filter of 10 sends
  // limit=10, while an empty or absent one leaves 50 in place.
  std::map<std::string, std::string> query{{"type", "issues"}, {"limit", "50"}};
  for (const auto& [key, value] : filters) {
    if (auto text = filterText(value)) query[key] = *text;
  }
  return Result<std::vector<Issue>>(Do("GET", repoPath("/issues?") + base::encodeQuery(query)));
}

IssueSearch Client::SearchIssues(const std::map<std::string, std::string>& query) {
  return issueSearchResult(Send(searchIssues(query)));
}

IssueSearch issueSearchResult(const HttpResponse& response) {
  IssueSearch search;
  search.Total = totalCount(response);
  search.Issues = Result<std::vector<Issue>>(response);
  return search;
}

RepoSearch Client::SearchRepos(int64_t page, int64_t limit) {
  HttpResponse response = Do("GET", "repos/search?" + base::encodeQuery({{"limit", std::to_string(limit)},
                                                                         {"page", std::to_string(page)}}));
  RepoSearch search;
  search.Total = totalCount(response);
  auto envelope = Result<RepoSearchResult>(response);
  // An envelope can decode well and still report failure, so its flag is checked before the data
  // is taken.
  if (!envelope.OK) throw base::Error("repos/search: server reported failure");
  search.Repos = std::move(envelope.Data);
  return search;
}

std::vector<PullRequest> Client::FetchPRs(const std::string& state) {
  return Result<std::vector<PullRequest>>(Do("GET", repoPath("/pulls?state=") + state + "&limit=50"));
}

std::vector<User> Client::FetchAssignees() {
  return Result<std::vector<User>>(Do("GET", repoPath("/assignees")));
}

}  // namespace vorl::api
