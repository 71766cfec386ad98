#include "api/client.h"

namespace vorl::api {

void Client::DeleteIssue(const std::string& number) {
  RawResult(Do("DELETE", "repos/" + Owner + "/" + Repo + "/issues/" + number));
}

}  // namespace vorl::api
