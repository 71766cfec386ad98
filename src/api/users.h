#pragma once
// The requests about users: the one the token belongs to, and those who can be assigned to the
// repository's issues.
#include "api/client.h"

namespace vorl::api {

/// GET the user the token belongs to.
Request currentUser();
/// GET the users who can be assigned to the repository's issues (the endpoint takes no paging:
/// all of them).
Request listAssignees(const Client& client);

}  // namespace vorl::api
