#pragma once
// The requests about users: the one the token belongs to, one by name, and those who can be
// assigned to the repository's issues.
#include <cstdint>
#include <string>
#include <string_view>

#include "api/client.h"
#include "api/repo_ref.h"

namespace vorl::api {

/// An account looked up by name: a user, or an organization (which the users endpoint answers
/// for too). Its id is what filters by owner take.
struct Account {
  int64_t ID = 0;
  std::string Login;
  bool operator==(const Account&) const = default;
};

/// GET the user the token belongs to.
Request currentUser();
/// GET the account `name` (a user or an organization), escaped as one path segment.
Request getUser(std::string_view name);
/// GET the users who can be assigned to the repository's issues (the endpoint takes no paging:
/// all of them).
Request listAssignees(const RepoRef& repo);

}  // namespace vorl::api
