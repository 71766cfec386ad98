/*
 * Builds the requests for a pull request's diff or patch and for its merge, with paths from the
 * client's repository and the number escaped.
 */
#include "api/pull_flow.h"

#include "base/url.h"

namespace vorl::api {

Request getPullDiff(const Client& client, std::string_view number, bool patch) {
  return {"GET", client.repoPath("/pulls/" + base::pathEscape(number) + (patch ? ".patch" : ".diff")), std::nullopt};
}

Request mergePull(const Client& client, std::string_view number, const MergeChoice& choice) {
  nlohmann::json body{{"Do", choice.style}};
  // A title given as an empty string is still sent.
  if (choice.title) body["MergeTitleField"] = *choice.title;
  if (choice.message) body["MergeMessageField"] = *choice.message;
  if (choice.deleteBranch) body["delete_branch_after_merge"] = true;
  return {"POST", client.repoPath("/pulls/" + base::pathEscape(number) + "/merge"), std::move(body)};
}

}  // namespace vorl::api
