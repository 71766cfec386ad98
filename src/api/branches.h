#pragma once
// The requests of a repository's branches.
#include <string_view>

#include "api/client.h"
#include "api/repo_ref.h"

namespace vorl::api {

/// POST a new branch `name` of the repository `repo`, starting at `fromRef` (a full ref such
/// as "refs/heads/main"); 409 when the branch exists.
Request createBranch(const RepoRef& repo, std::string_view name, std::string_view fromRef);

}  // namespace vorl::api
