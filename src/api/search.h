#pragma once
// The searches: issues and pull requests across the server's repositories or inside one, and the
// repositories the token sees. Their answers carry the server's total count in a header.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "api/types.h"

namespace vorl::api {

/// What to search issues or pull requests for. The state, limit and page are always sent, the
/// keywords whenever given (even empty); an empty type (both kinds), empty texts and false
/// switches are left out.
struct IssueSearchQuery {
  std::optional<std::string> keywords;  ///< the server's "q"
  std::string type;                     ///< "issues", "pulls" or empty for both
  std::string state;
  int64_t limit = 0;
  int64_t page = 1;
  std::string since;
  std::string labels;      ///< comma-separated names
  std::string milestones;  ///< comma-separated names
  // Server-wide only:
  std::string owner;
  bool assigned = false;
  bool created = false;
  bool mentioned = false;
  bool reviewRequested = false;
};

/// GET issues or pull requests across every repository the token sees, matching `query`.
/// Refuses keywords together with reviewRequested: with keywords the server asks its indexer,
/// which misses the review requests made to a team.
Request searchIssues(const IssueSearchQuery& query);
/// GET the issues or pull requests of repository `owner`/`name` matching `query`; the
/// server-wide members are not sent. Owner and name are escaped as one path segment each.
Request searchRepoIssues(std::string_view owner, std::string_view name, const IssueSearchQuery& query);
/// GET page `page` of the repositories the token sees, `limit` to a page.
Request searchRepos(int64_t page, int64_t limit);

/// What to search repositories for.
struct RepoSearchQuery {
  std::string keywords;  ///< matched against the names
  std::string sort;      ///< "alpha" (ascending), "stars", "updated", "created" (newest first); empty: the server's
  int64_t ownerID = 0;   ///< only the repositories this account owns; 0: any
  int64_t limit = 0;
  int64_t page = 1;
};
/// GET the repositories the token sees that match `query`.
Request searchRepos(const RepoSearchQuery& query);

/// One page of an issue search and the server's total count (-1 when it sent none).
struct IssueSearch {
  std::vector<Issue> Issues;
  int64_t Total = -1;
};

/// The "X-Total-Count" header as a decimal integer; -1 when missing or not a number.
int64_t totalCount(const HttpResponse& response);

/// One page of a repository search and the server's total count (-1 when it sent none).
struct RepoSearch {
  std::vector<Repo> Repos;
  int64_t Total = -1;
};

/// The answer to an issue search: its issues and the "X-Total-Count" header. The issues are
/// listed, never shown whole: their bodies are not read (a page of long reports would otherwise
/// be held twice).
template <>
IssueSearch Result<IssueSearch>(const HttpResponse& response, SkippedMembers);
/// The answer to a repository search: the repositories of its envelope and the "X-Total-Count"
/// header; an envelope that reports failure is an error with the server's reason.
template <>
RepoSearch Result<RepoSearch>(const HttpResponse& response, SkippedMembers skipped);

}  // namespace vorl::api
