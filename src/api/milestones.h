#pragma once
// The requests of a repository's milestones. Milestone ids are numbers of the server's own.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "api/client.h"

namespace vorl::api {

/// GET the repository's milestones in `state`, `limit` of them.
Request listMilestones(const Client& client, std::string_view state, int64_t limit, int64_t page = 1);
/// GET milestone `id`.
Request getMilestone(const Client& client, int64_t id);
/// POST a new milestone with `fields` (title, description, due_on).
Request createMilestone(const Client& client, nlohmann::json fields);
/// PATCH milestone `id` with the members of `changes`.
Request editMilestone(const Client& client, int64_t id, const nlohmann::json& changes);
/// DELETE milestone `id`.
Request deleteMilestone(const Client& client, int64_t id);

}  // namespace vorl::api
