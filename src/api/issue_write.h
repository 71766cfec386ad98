#pragma once
// The requests that create and change issues and pull requests.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "api/client.h"

namespace vorl::api {

/// POST a new issue with `fields` (title, body, labels, milestone, assignees).
Request createIssue(const Client& client, nlohmann::json fields);
/// PATCH issue `number` with the members of `changes`.
Request editIssue(const Client& client, std::string_view number, nlohmann::json changes);
/// PUT the labels of issue `number`: exactly `ids`, none when it is empty.
Request replaceIssueLabels(const Client& client, std::string_view number, const std::vector<int64_t>& ids);
/// POST a new pull request with `fields` (title, head, base, body, labels, milestone).
Request createPull(const Client& client, nlohmann::json fields);

}  // namespace vorl::api
