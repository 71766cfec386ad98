#include "api/repo_ref.h"

#include "api/path_segment.h"
#include "base/url.h"

namespace vorl::api {

std::string repoPath(const RepoRef& repo, std::string_view rest) {
  std::string path = "repos/" + segment("owner", repo.owner);  // the owner is named first when both are bad
  path += "/" + segment("repository name", repo.name);
  path += rest;
  return path;
}

}  // namespace vorl::api
