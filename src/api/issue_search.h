#pragma once
// The issue search inside one named repository (the search across repositories is
// searchIssues in endpoints.h).
#include <map>
#include <string>
#include <string_view>

#include "api/client.h"

namespace vorl::api {

/// GET the issues of repository `owner`/`name` matching `query`; owner and name are escaped
/// as one path segment each.
Request searchRepoIssues(std::string_view owner, std::string_view name, const std::map<std::string, std::string>& query);

}  // namespace vorl::api
