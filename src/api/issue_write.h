#pragma once
// The requests that create issues and pull requests (changes: api/issue_changes.h).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "api/client.h"

namespace vorl::api {

/// POST a new issue with `fields` (title, body, labels, milestone, assignees).
Request createIssue(const Client& client, nlohmann::json fields);
/// POST a new pull request with `fields` (title, head, base, body, labels, milestone).
Request createPull(const Client& client, nlohmann::json fields);

}  // namespace vorl::api
