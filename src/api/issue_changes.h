#pragma once
// The requests that change one issue or pull request: its state and fields, its labels, and
// whether it is pinned.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "api/client.h"

namespace vorl::api {

/// PATCH issue `number` with the members of `changes`.
Request editIssue(const Client& client, std::string_view number, const nlohmann::json& changes);
/// PATCH pull request `number` with the members of `changes`.
Request editPull(const Client& client, std::string_view number, const nlohmann::json& changes);

/// POST label ids to issue `number`, adding them to its labels.
Request addIssueLabels(const Client& client, std::string_view number, const std::vector<int64_t>& ids);
/// PUT label ids to issue `number`, replacing its labels; no ids are sent as null.
Request replaceIssueLabels(const Client& client, std::string_view number, const std::vector<int64_t>& ids);
/// DELETE label `id` from issue `number`.
Request removeIssueLabel(const Client& client, std::string_view number, int64_t id);
/// DELETE every label of issue `number`.
Request clearIssueLabels(const Client& client, std::string_view number);

/// GET the repository's pinned issues.
Request listPinnedIssues(const Client& client);
/// POST: pin issue `number`.
Request pinIssue(const Client& client, std::string_view number);
/// DELETE: unpin issue `number`.
Request unpinIssue(const Client& client, std::string_view number);

/// {"labels": ids}, or {"labels": null} for no ids: the server takes null as "none".
nlohmann::json labelIDs(const std::vector<int64_t>& ids);

}  // namespace vorl::api
