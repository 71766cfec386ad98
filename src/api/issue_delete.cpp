#include "api/client.h"

namespace vorl::api {

void Client::DeleteIssue(const std::string& number) {
  RawResult(Do("DELETE", repoPath("/issues/") + number));
}

}  // namespace vorl::api
