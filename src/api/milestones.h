#pragma once
// The requests of a repository's milestones. Milestone ids are numbers of the server's own.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "api/client.h"
#include "api/repo_ref.h"

namespace vorl::api {

/// GET the repository's milestones in `state`, `limit` of them.
Request listMilestones(const RepoRef& repo, std::string_view state, int64_t limit);
/// GET milestone `id`.
Request getMilestone(const RepoRef& repo, int64_t id);
/// POST a new milestone with `fields` (title, description, due_on).
Request createMilestone(const RepoRef& repo, nlohmann::json fields);
/// PATCH milestone `id` with the members of `changes`.
Request editMilestone(const RepoRef& repo, int64_t id, const nlohmann::json& changes);
/// DELETE milestone `id`.
Request deleteMilestone(const RepoRef& repo, int64_t id);

}  // namespace vorl::api
