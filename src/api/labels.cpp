/*
 * Builds unsent label requests: listing and creating use the collection path, while editing and
 * deleting share labelPath.
 */
#include "api/labels.h"

namespace vorl::api {
namespace {

std::string labelPath(const RepoRef& repo, int64_t id) { return repoPath(repo, "/labels/" + std::to_string(id)); }

}  // namespace

// The limit is fixed and no page is sent, so labels beyond the first page need another request.
Request listLabels(const RepoRef& repo) { return {"GET", repoPath(repo, "/labels?limit=50"), std::nullopt}; }

Request createLabel(const RepoRef& repo, const std::string& name, const std::string& color,
                    const std::string& description) {
  nlohmann::json body{{"name", name}, {"color", color}};
  if (!description.empty()) body["description"] = description;
  return {"POST", repoPath(repo, "/labels"), std::move(body)};
}

// `changes` goes out as given: unlike in createLabel, an empty description is kept.
Request editLabel(const RepoRef& repo, int64_t id, const nlohmann::json& changes) {
  return {"PATCH", labelPath(repo, id), changes};
}

Request deleteLabel(const RepoRef& repo, int64_t id) { return {"DELETE", labelPath(repo, id), std::nullopt}; }

}  // namespace vorl::api
