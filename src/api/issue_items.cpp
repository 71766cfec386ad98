/*
 * Builds GET requests without sending them; the number is escaped before it joins the path, so it
 * stays one segment.
 */
#include "api/issue_items.h"

#include "base/url.h"

namespace vorl::api {

Request listIssueComments(const Client& client, std::string_view number) {
  return {"GET", client.repoPath("/issues/" + base::pathEscape(number) + "/comments"), std::nullopt};
}

Request listIssueTimes(const Client& client, std::string_view number) {
  return {"GET", client.repoPath("/issues/" + base::pathEscape(number) + "/times"), std::nullopt};
}

}  // namespace vorl::api
