/*
 * Builds the requests that change an issue or pull request, plus the listing of pinned issues.
 * Edits pass the caller's JSON on as the body, label additions and replacements wrap their ids
 * through labelIDs, and removals and pins carry no body.
 */
#include "api/issue_changes.h"

#include "base/url.h"

namespace vorl::api {
namespace {

// The number is escaped but rest is appended as is, so callers pass only literals and digits: "12"
// with "/labels/7" gives "/issues/12/labels/7".
std::string issuePath(const Client& client, std::string_view number, std::string_view rest = "") {
  return client.repoPath("/issues/" + base::pathEscape(number) + std::string(rest));
}

}  // namespace

// An empty list becomes null rather than [], while ids 3 and 5 become [3,5].
nlohmann::json labelIDs(const std::vector<int64_t>& ids) {
  return ids.empty() ? nlohmann::json(nullptr) : nlohmann::json(ids);
}

Request editIssue(const Client& client, std::string_view number, const nlohmann::json& changes) {
  return {"PATCH", issuePath(client, number), changes};
}

Request editPull(const Client& client, std::string_view number, const nlohmann::json& changes) {
  // The path is built here because issuePath is tied to "/issues/".
  return {"PATCH", client.repoPath("/pulls/" + base::pathEscape(number)), changes};
}

Request addIssueLabels(const Client& client, std::string_view number, const std::vector<int64_t>& ids) {
  return {"POST", issuePath(client, number, "/labels"), nlohmann::json{{"labels", labelIDs(ids)}}};
}

Request replaceIssueLabels(const Client& client, std::string_view number, const std::vector<int64_t>& ids) {
  return {"PUT", issuePath(client, number, "/labels"), nlohmann::json{{"labels", labelIDs(ids)}}};
}

Request removeIssueLabel(const Client& client, std::string_view number, int64_t id) {
  return {"DELETE", issuePath(client, number, "/labels/" + std::to_string(id)), std::nullopt};
}

// Differs from removeIssueLabel only in leaving out the label id.
Request clearIssueLabels(const Client& client, std::string_view number) {
  return {"DELETE", issuePath(client, number, "/labels"), std::nullopt};
}

Request listPinnedIssues(const Client& client) {
  return {"GET", client.repoPath("/issues/pinned"), std::nullopt};
}

Request pinIssue(const Client& client, std::string_view number) {
  return {"POST", issuePath(client, number, "/pin"), std::nullopt};
}

Request unpinIssue(const Client& client, std::string_view number) {
  return {"DELETE", issuePath(client, number, "/pin"), std::nullopt};
}

}  // namespace vorl::api
