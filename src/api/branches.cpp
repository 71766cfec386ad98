/*
 * Builds the request for a new branch; both names travel in the JSON body, not the path.
 */
#include "api/branches.h"

#include <string>

namespace vorl::api {

Request createBranch(const RepoRef& repo, std::string_view name, std::string_view fromRef) {
  nlohmann::json body{{"new_branch_name", std::string(name)}, {"old_ref_name", std::string(fromRef)}};
  return {"POST", repoPath(repo, "/branches"), std::move(body)};
}

}  // namespace vorl::api
