#pragma once
// Requests for the items hanging off one issue that completion lists: its comments and its
// tracked-time entries.
#include <string_view>

#include "api/client.h"

namespace vorl::api {

/// GET the comments of issue `number`.
Request listIssueComments(const Client& client, std::string_view number);
/// GET the tracked-time entries of issue `number`.
Request listIssueTimes(const Client& client, std::string_view number);

}  // namespace vorl::api
