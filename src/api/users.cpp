#include "api/users.h"

namespace vorl::api {

Request currentUser() { return {"GET", "user", std::nullopt}; }

Request listAssignees(const Client& client) { return {"GET", client.repoPath("/assignees"), std::nullopt}; }

}  // namespace vorl::api
