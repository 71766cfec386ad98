/*
 * Builds the path from the given owner and name, so no client and its current repository are
 * needed.
 */
#include "api/issue_search.h"

#include "base/url.h"

namespace vorl::api {

Request searchRepoIssues(std::string_view owner, std::string_view name, const std::map<std::string, std::string>& query) {
  return {"GET", "repos/" + base::pathEscape(owner) + "/" + base::pathEscape(name) + "/issues?" + base::encodeQuery(query),
          std::nullopt};
}

}  // namespace vorl::api
