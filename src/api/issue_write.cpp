/*
 * Builds POST requests without sending them; the caller's JSON is moved into the body with no
 * field checked.
 */
#include "api/issue_write.h"

namespace vorl::api {

Request createIssue(const Client& client, nlohmann::json fields) {
  return {"POST", client.repoPath("/issues"), std::move(fields)};
}

Request createPull(const Client& client, nlohmann::json fields) {
  return {"POST", client.repoPath("/pulls"), std::move(fields)};
}

}  // namespace vorl::api
