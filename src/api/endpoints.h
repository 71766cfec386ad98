#pragma once
// The requests the commands send, one function per endpoint operation: paths and queries are
// built only here. Numbers typed by the user arrive checked and are escaped as path segments
// all the same; the repository's owner and name go in as detected.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "api/client.h"

namespace vorl::api {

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
Request listIssues(const Client& client, const IssueQuery& query);
/// GET issue `number`.
Request getIssue(const Client& client, std::string_view number);

/// GET a page of the repository's pull requests in `state`.
Request listPulls(const Client& client, std::string_view state, int64_t limit, int64_t page);
/// GET pull request `number`.
Request getPull(const Client& client, std::string_view number);

/// GET the repository's labels (first 50).
Request listLabels(const Client& client);
/// GET the repository's milestones in `state`, `limit` of them.
Request listMilestones(const Client& client, std::string_view state, int64_t limit);
/// GET milestone `id`.
Request getMilestone(const Client& client, int64_t id);

/// GET issues across every repository the token sees, matching `query`.
Request searchIssues(const std::map<std::string, std::string>& query);
/// GET the user the token belongs to.
Request currentUser();
/// GET the server's version.
Request serverVersion();

}  // namespace vorl::api
