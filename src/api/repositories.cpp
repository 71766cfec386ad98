#include "api/repositories.h"

#include <string>

#include "base/url.h"

namespace vorl::api {

Request listContents(const Client& client, std::string_view dir, std::string_view ref) {
  std::string path = "/contents";
  while (!dir.empty()) {
    const auto slash = dir.find('/');
    path += "/" + base::pathEscape(dir.substr(0, slash));
    dir = slash == std::string_view::npos ? std::string_view() : dir.substr(slash + 1);
  }
  if (!ref.empty()) path += "?ref=" + base::queryEscape(ref);
  return {"GET", client.repoPath(path), std::nullopt};
}

}  // namespace vorl::api
