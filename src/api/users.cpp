/*
 * Builds the GET requests about users, none with a body, and describes how an Account is decoded.
 */
#include "api/users.h"

#include "api/path_segment.h"
#include "api/record_decoding.h"
#include "base/url.h"

namespace vorl::api {

Request currentUser() { return {"GET", "user", std::nullopt}; }

Request getUser(std::string_view name) { return {"GET", "users/" + segment("user", name), std::nullopt}; }

Request listAssignees(const RepoRef& repo) { return {"GET", repoPath(repo, "/assignees"), std::nullopt}; }

namespace decoding {

// Error messages call this record "User", the same name the User record has.
std::string_view recordName(Tag<Account>) { return "User"; }

void describe(const Members& m, Account& r) {
  m("id", r.ID);
  m("login", r.Login);
}

}  // namespace decoding

VORL_DECODABLE(Account)

}  // namespace vorl::api
