#pragma once
// Commit statuses: the combined status of a commit (the latest report of each context) and
// its request. The commit arrives as the server named it and is escaped as a path segment.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "api/repo_ref.h"
#include "base/timefmt.h"

namespace vorl::api {

/// One context's report on a commit. The server sends its state in `status`.
struct CommitStatus {
  int64_t ID = 0;
  std::string Status;  ///< pending, success, error, failure or warning
  std::string Context;
  std::string Description;
  std::string TargetURL;
  std::optional<base::Timestamp> UpdatedAt;
  bool operator==(const CommitStatus&) const = default;
};

/// The latest status of each context. A commit without any has an empty State (not
/// "pending") and no statuses (the server sends null).
struct CombinedStatus {
  std::string State;  ///< the worst state; an error is reported as failure
  std::string SHA;
  int64_t TotalCount = 0;
  std::vector<CommitStatus> Statuses;
  bool operator==(const CombinedStatus&) const = default;
};

/// GET the combined status of commit `sha` (a branch or tag name also works).
Request getCombinedStatus(const RepoRef& repo, std::string_view sha);

}  // namespace vorl::api
