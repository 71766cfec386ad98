#pragma once
// The requests of a repository's pull requests: listing, reading, creating and changing one, its
// changes as a diff or patch, and the merge. Numbers are escaped as one path segment.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "api/client.h"
#include "api/repo_ref.h"

namespace vorl::api {

/// GET a page of the repository's pull requests in `state`.
Request listPulls(const RepoRef& repo, std::string_view state, int64_t limit, int64_t page);
/// GET the first 50 of the repository's pull requests in `state`, as completion offers them.
Request listFirstPulls(const RepoRef& repo, std::string_view state);
/// GET pull request `number`.
Request getPull(const RepoRef& repo, std::string_view number);
/// POST a new pull request with `fields` (title, head, base, body, labels, milestone).
Request createPull(const RepoRef& repo, nlohmann::json fields);
/// PATCH pull request `number` with the members of `changes`.
Request editPull(const RepoRef& repo, std::string_view number, const nlohmann::json& changes);

/// GET pulls/{number}.diff, or .patch with `patch`; the answer is text, not JSON.
Request getPullDiff(const RepoRef& repo, std::string_view number, bool patch);

/// How to merge: the style (the form's "Do") and the members that are sent only when given.
struct MergeChoice {
  std::string style = "merge";
  std::optional<std::string> title;
  std::optional<std::string> message;
  bool deleteBranch = false;
};

/// POST pulls/{number}/merge.
Request mergePull(const RepoRef& repo, std::string_view number, const MergeChoice& choice);

}  // namespace vorl::api
