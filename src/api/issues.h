#pragma once
// The requests of a repository's issues: listing, reading, creating, changing and deleting one,
// its deadline, its labels and whether it is pinned. Issue numbers arrive checked (and as
// typed) and are escaped as one path segment all the same.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "api/repo_ref.h"

namespace vorl::api {

/// "repos/OWNER/REPO/issues/NUMBER" followed by `rest`: the one place an issue's path is made.
std::string issuePath(const RepoRef& repo, std::string_view number, std::string_view rest = "");

/// The filters of a repository's issue listing; empty texts and a zero milestone are left out.
struct IssueQuery {
  std::string state;
  int64_t limit = 0;
  std::string labels;
  std::string assignee;  ///< sent as assignee and as assigned_by, the key the server reads
  std::string since;
  int64_t milestone = 0;  ///< sent as milestone and as milestones, likewise
  std::string sort;       ///< the server's own sort name
  int64_t page = 1;
};

/// GET the repository's issues (not pull requests) matching `query`.
Request listIssues(const RepoRef& repo, const IssueQuery& query);
/// GET the first 50 of the repository's issues (not pull requests) in `state`, as completion
/// offers them.
Request listFirstIssues(const RepoRef& repo, std::string_view state);
/// GET issue `number`.
Request getIssue(const RepoRef& repo, std::string_view number);
/// POST a new issue with `fields` (title, body, labels, milestone, assignees).
Request createIssue(const RepoRef& repo, nlohmann::json fields);
/// PATCH issue `number` with the members of `changes`.
Request editIssue(const RepoRef& repo, std::string_view number, const nlohmann::json& changes);
/// DELETE issue `number`.
Request deleteIssue(const RepoRef& repo, std::string_view number);

/// How the deadline format error names the forms a deadline may take, unless a command words it
/// its own way.
inline constexpr std::string_view kDeadlineForms = "ISO 8601 like 2026-12-31 or RFC3339";

/// The due_date the server takes for deadline `date`: a calendar date "YYYY-MM-DD" as its
/// midnight UTC, an RFC 3339 time unchanged. Anything else throws "invalid deadline format
/// (use <forms>): %w" with the RFC 3339 parser's error.
std::string deadlineWireValue(std::string_view date, std::string_view forms = kDeadlineForms);
/// POST the deadline of issue `number`: `date` as deadlineWireValue takes it (and throws for),
/// or nullopt to clear it, which the server reads from a null due_date.
Request setIssueDeadline(const RepoRef& repo, std::string_view number, const std::optional<std::string>& date);

/// POST label ids to issue `number`, adding them to its labels.
Request addIssueLabels(const RepoRef& repo, std::string_view number, const std::vector<int64_t>& ids);
/// PUT label ids to issue `number`, replacing its labels; no ids are sent as null.
Request replaceIssueLabels(const RepoRef& repo, std::string_view number, const std::vector<int64_t>& ids);
/// DELETE label `id` from issue `number`.
Request removeIssueLabel(const RepoRef& repo, std::string_view number, int64_t id);
/// DELETE every label of issue `number`.
Request clearIssueLabels(const RepoRef& repo, std::string_view number);
/// The ids as a label list member: null for no ids, which the server takes as "none".
nlohmann::json labelIDs(const std::vector<int64_t>& ids);

/// GET the repository's pinned issues.
Request listPinnedIssues(const RepoRef& repo);
/// POST: pin issue `number`.
Request pinIssue(const RepoRef& repo, std::string_view number);
/// DELETE: unpin issue `number`.
Request unpinIssue(const RepoRef& repo, std::string_view number);

}  // namespace vorl::api
