#pragma once
// The requests of repositories: one repository's files, the repository record itself, the
// listings of a user's or organization's repositories, and creating, forking and deleting one.
#include <cstdint>
#include <string>
#include <string_view>

#include "api/client.h"
#include "api/repo_ref.h"

namespace vorl::api {

/// GET the entries of directory `dir` (a path of "/"-separated segments) in the repository
/// `repo` at `ref`; an empty ref is the repository's default branch.
Request listContents(const RepoRef& repo, std::string_view dir, std::string_view ref);

/// GET the repository `owner`/`name`.
Request getRepo(std::string_view owner, std::string_view name);
/// DELETE the repository `owner`/`name`.
Request deleteRepo(std::string_view owner, std::string_view name);

/// GET page `page` of the authenticated user's repositories.
Request listMyRepos(int64_t page, int64_t limit);
/// GET page `page` of organization `org`'s repositories.
Request listOrgRepos(std::string_view org, int64_t page, int64_t limit);
/// GET page `page` of user `user`'s repositories.
Request listUserRepos(std::string_view user, int64_t page, int64_t limit);
/// GET the organization `org` (404 when the name is a user's).
Request getOrg(std::string_view org);

/// What a new repository is made with.
struct NewRepo {
  std::string name;
  std::string description;
  bool isPrivate = false;
  bool init = false;         ///< an initial commit (README) on the default branch
  std::string defaultBranch; ///< empty: the server's default
};
/// POST a new repository for the authenticated user, or for organization `org` when not empty.
Request createRepo(std::string_view org, const NewRepo& repo);
/// POST a fork of `owner`/`name` into the authenticated user's account, or organization `org`
/// when not empty, named `forkName` (empty: the original's name).
Request forkRepo(std::string_view owner, std::string_view name, std::string_view org, std::string_view forkName);

}  // namespace vorl::api
