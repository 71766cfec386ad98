/*
 * Builds the requests for repositories, their contents and their owners; nothing is sent here.
 * Text that goes into a path passes through segment, directly or inside repoPath, while query
 * values go through the URL encoder. The listings share one helper for their page and limit.
 */
#include "api/repositories.h"

#include <map>
#include <string>

#include "api/path_segment.h"
#include "base/url.h"

namespace vorl::api {
namespace {

std::string pageQuery(int64_t page, int64_t limit) {
  return "?" + base::encodeQuery({{"limit", std::to_string(limit)}, {"page", std::to_string(page)}});
}

}  // namespace

Request listContents(const RepoRef& repo, std::string_view dir, std::string_view ref) {
  std::string path = "/contents";
  // Each pass escapes one directory name and keeps the slashes as separators: "docs/api" becomes
  // "/contents/docs/api". An empty `dir` skips the loop and asks for the root.
  while (!dir.empty()) {
    const auto slash = dir.find('/');
    path += "/" + segment("directory name", dir.substr(0, slash));
    // The last name has no slash after it. Without this case npos + 1 would wrap to 0 and the loop
    // would never end.
    dir = slash == std::string_view::npos ? std::string_view() : dir.substr(slash + 1);
  }
  // repoPath appends its second argument unchanged, so the ref must be escaped here.
  if (!ref.empty()) path += "?ref=" + base::queryEscape(ref);
  return {"GET", repoPath(repo, path), std::nullopt};
}

Request getRepo(std::string_view owner, std::string_view name) {
  return {"GET", repoPath({std::string(owner), std::string(name)}), std::nullopt};
}

Request deleteRepo(std::string_view owner, std::string_view name) {
  return {"DELETE", repoPath({std::string(owner), std::string(name)}), std::nullopt};
}

Request listMyRepos(int64_t page, int64_t limit) { return {"GET", "user/repos" + pageQuery(page, limit), std::nullopt}; }

Request listOrgRepos(std::string_view org, int64_t page, int64_t limit) {
  return {"GET", "orgs/" + segment("organization", org) + "/repos" + pageQuery(page, limit), std::nullopt};
}

Request listUserRepos(std::string_view user, int64_t page, int64_t limit) {
  return {"GET", "users/" + segment("user", user) + "/repos" + pageQuery(page, limit), std::nullopt};
}

Request getOrg(std::string_view org) { return {"GET", "orgs/" + segment("organization", org), std::nullopt}; }

Request createRepo(std::string_view org, const NewRepo& repo) {
  // These three are sent even when false; the texts below only when they are not empty.
  nlohmann::json body{{"name", repo.name}, {"private", repo.isPrivate}, {"auto_init", repo.init}};
  if (!repo.description.empty()) body["description"] = repo.description;
  if (!repo.defaultBranch.empty()) body["default_branch"] = repo.defaultBranch;
  const std::string path = org.empty() ? "user/repos" : "orgs/" + segment("organization", org) + "/repos";
  return {"POST", path, std::move(body)};
}

Request forkRepo(std::string_view owner, std::string_view name, std::string_view org, std::string_view forkName) {
  // A default-constructed json is null, so the explicit object makes a fork without options send
  // {}.
  nlohmann::json body = nlohmann::json::object();
  if (!org.empty()) body["organization"] = org;
  if (!forkName.empty()) body["name"] = forkName;
  return {"POST", repoPath({std::string(owner), std::string(name)}) + "/forks", std::move(body)};
}

}  // namespace vorl::api
