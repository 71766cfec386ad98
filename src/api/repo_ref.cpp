#include "api/repo_ref.h"

#include "base/url.h"

namespace vorl::api {

std::string repoPath(const RepoRef& repo, std::string_view rest) {
  std::string path = "repos/" + base::pathEscape(repo.owner) + "/" + base::pathEscape(repo.name);
  path += rest;
  return path;
}

}  // namespace vorl::api
