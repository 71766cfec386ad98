#pragma once
// The requests of a repository's labels. Label ids are numbers of the server's own.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "api/client.h"
#include "api/repo_ref.h"

namespace vorl::api {

/// GET the repository's labels (first 50).
Request listLabels(const RepoRef& repo);
/// POST a new label; an empty description is left out.
Request createLabel(const RepoRef& repo, const std::string& name, const std::string& color,
                    const std::string& description);
/// PATCH label `id` with the members of `changes`.
Request editLabel(const RepoRef& repo, int64_t id, const nlohmann::json& changes);
/// DELETE label `id`.
Request deleteLabel(const RepoRef& repo, int64_t id);

}  // namespace vorl::api
