#include "api/pulls.h"

#include <map>

#include "base/url.h"

namespace vorl::api {
namespace {

std::string pullPath(const Client& client, std::string_view number, std::string_view rest = "") {
  return client.repoPath("/pulls/" + base::pathEscape(number) + std::string(rest));
}

}  // namespace

Request listPulls(const Client& client, std::string_view state, int64_t limit, int64_t page) {
  const std::map<std::string, std::string> query{
      {"state", std::string(state)}, {"limit", std::to_string(limit)}, {"page", std::to_string(page)}};
  return {"GET", client.repoPath("/pulls?" + base::encodeQuery(query)), std::nullopt};
}

Request listFirstPulls(const Client& client, std::string_view state) {
  return {"GET", client.repoPath("/pulls?state=" + base::queryEscape(state) + "&limit=50"), std::nullopt};
}

Request getPull(const Client& client, std::string_view number) {
  return {"GET", pullPath(client, number), std::nullopt};
}

Request createPull(const Client& client, nlohmann::json fields) {
  return {"POST", client.repoPath("/pulls"), std::move(fields)};
}

Request editPull(const Client& client, std::string_view number, const nlohmann::json& changes) {
  return {"PATCH", pullPath(client, number), changes};
}

Request getPullDiff(const Client& client, std::string_view number, bool patch) {
  return {"GET", pullPath(client, number, patch ? ".patch" : ".diff"), std::nullopt};
}

Request mergePull(const Client& client, std::string_view number, const MergeChoice& choice) {
  nlohmann::json body{{"Do", choice.style}};
  if (choice.title) body["MergeTitleField"] = *choice.title;
  if (choice.message) body["MergeMessageField"] = *choice.message;
  if (choice.deleteBranch) body["delete_branch_after_merge"] = true;
  return {"POST", pullPath(client, number, "/merge"), std::move(body)};
}

}  // namespace vorl::api
