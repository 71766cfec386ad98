/*
 * Builds requests for a repository's pull requests as method, path and optional JSON body, without
 * sending them. Paths to a single pull request go through pullPath(), where segment() throws for a
 * number that is empty, "." or "..", so such a request is never built.
 */
#include "api/pulls.h"

#include <map>

#include "api/path_segment.h"
#include "base/url.h"

namespace vorl::api {
namespace {

std::string pullPath(const RepoRef& repo, std::string_view number, std::string_view rest = "") {
  // The suffix is added after escaping, so number 7 with "/merge" ends in "/pulls/7/merge" with
  // its slash intact.
  return repoPath(repo, "/pulls/" + segment("pull request number", number) + std::string(rest));
}

}  // namespace

Request listPulls(const RepoRef& repo, std::string_view state, int64_t limit, int64_t page) {
  const std::map<std::string, std::string> query{
      {"state", std::string(state)}, {"limit", std::to_string(limit)}, {"page", std::to_string(page)}};
  return {"GET", repoPath(repo, "/pulls?" + base::encodeQuery(query)), std::nullopt};
}

Request listFirstPulls(const RepoRef& repo, std::string_view state) {
  return {"GET", repoPath(repo, "/pulls?state=" + base::queryEscape(state) + "&limit=50"), std::nullopt};
}

Request getPull(const RepoRef& repo, std::string_view number) {
  return {"GET", pullPath(repo, number), std::nullopt};
}

Request createPull(const RepoRef& repo, nlohmann::json fields) {
  return {"POST", repoPath(repo, "/pulls"), std::move(fields)};
}

Request editPull(const RepoRef& repo, std::string_view number, const nlohmann::json& changes) {
  return {"PATCH", pullPath(repo, number), changes};
}

Request getPullDiff(const RepoRef& repo, std::string_view number, bool patch) {
  return {"GET", pullPath(repo, number, patch ? ".patch" : ".diff"), std::nullopt};
}

Request mergePull(const RepoRef& repo, std::string_view number, const MergeChoice& choice) {
  nlohmann::json body{{"Do", choice.style}};
  if (choice.title) body["MergeTitleField"] = *choice.title;
  if (choice.message) body["MergeMessageField"] = *choice.message;
  // The member is left out rather than sent as false, which leaves the choice to the server's
  // default.
  if (choice.deleteBranch) body["delete_branch_after_merge"] = true;
  return {"POST", pullPath(repo, number, "/merge"), std::move(body)};
}

}  // namespace vorl::api
