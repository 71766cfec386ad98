/*
 * Sends the DELETE at once and hands the answer to RawResult.
 */
#include "api/client.h"
#include "base/url.h"

namespace vorl::api {

void Client::DeleteIssue(const std::string& number) {
  RawResult(Do("DELETE", repoPath("/issues/") + base::pathEscape(number)));
}

}  // namespace vorl::api
