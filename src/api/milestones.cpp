/*
 * Builds unsent milestone requests. Reading, editing and deleting share milestonePath; ids are
 * integers, so their decimal text needs no escaping.
 */
#include "api/milestones.h"

#include <string>

#include "base/url.h"

namespace vorl::api {
namespace {

std::string milestonePath(const RepoRef& repo, int64_t id) {
  return repoPath(repo, "/milestones/" + std::to_string(id));
}

}  // namespace

// `state` is escaped because it is spliced into the query by hand. Both values are sent
// unconditionally: an empty state gives "state=", and a limit of 0 gives "limit=0".
Request listMilestones(const RepoRef& repo, std::string_view state, int64_t limit) {
  return {"GET",
          repoPath(repo, "/milestones?state=" + base::queryEscape(state) + "&limit=" + std::to_string(limit)),
          std::nullopt};
}

Request getMilestone(const RepoRef& repo, int64_t id) { return {"GET", milestonePath(repo, id), std::nullopt}; }

Request createMilestone(const RepoRef& repo, nlohmann::json fields) {
  return {"POST", repoPath(repo, "/milestones"), std::move(fields)};
}

Request editMilestone(const RepoRef& repo, int64_t id, const nlohmann::json& changes) {
  return {"PATCH", milestonePath(repo, id), changes};
}

Request deleteMilestone(const RepoRef& repo, int64_t id) {
  return {"DELETE", milestonePath(repo, id), std::nullopt};
}

}  // namespace vorl::api
