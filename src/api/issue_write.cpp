#include "api/issue_write.h"

#include "base/url.h"

namespace vorl::api {

Request createIssue(const Client& client, nlohmann::json fields) {
  return {"POST", client.repoPath("/issues"), std::move(fields)};
}

Request editIssue(const Client& client, std::string_view number, nlohmann::json changes) {
  return {"PATCH", client.repoPath("/issues/" + base::pathEscape(number)), std::move(changes)};
}

Request replaceIssueLabels(const Client& client, std::string_view number, const std::vector<int64_t>& ids) {
  nlohmann::json labels = nlohmann::json::array();
  for (const int64_t id : ids) labels.push_back(id);
  return {"PUT", client.repoPath("/issues/" + base::pathEscape(number) + "/labels"),
          nlohmann::json{{"labels", std::move(labels)}}};
}

Request createPull(const Client& client, nlohmann::json fields) {
  return {"POST", client.repoPath("/pulls"), std::move(fields)};
}

}  // namespace vorl::api
