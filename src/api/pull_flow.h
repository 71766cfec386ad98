#pragma once
// Requests of the pull-request workflow: the changes as a diff or patch, and the merge.
#include <optional>
#include <string>
#include <string_view>

#include "api/client.h"

namespace vorl::api {

/// GET pulls/{number}.diff, or .patch with `patch`; the answer is text, not JSON.
Request getPullDiff(const Client& client, std::string_view number, bool patch);

/// How to merge: the style (the form's "Do") and the members that are sent only when given.
struct MergeChoice {
  std::string style = "merge";
  std::optional<std::string> title;
  std::optional<std::string> message;
  bool deleteBranch = false;
};

/// POST pulls/{number}/merge.
Request mergePull(const Client& client, std::string_view number, const MergeChoice& choice);

}  // namespace vorl::api
