#pragma once
// The repository a request is about, as the server names it.
#include <string>
#include <string_view>

namespace vorl::api {

struct RepoRef {
  std::string owner;
  std::string name;

  std::string fullName() const { return owner + "/" + name; }
};

/// "repos/OWNER/NAME" followed by `rest`; owner and name may come from a remote's address, so
/// each is escaped to stay one path segment.
std::string repoPath(const RepoRef& repo, std::string_view rest = "");

}  // namespace vorl::api
