#include "api/labels.h"

namespace vorl::api {
namespace {

std::string labelPath(const Client& client, int64_t id) { return client.repoPath("/labels/" + std::to_string(id)); }

}  // namespace

Request listLabels(const Client& client) { return {"GET", client.repoPath("/labels?limit=50"), std::nullopt}; }

Request createLabel(const Client& client, const std::string& name, const std::string& color,
                    const std::string& description) {
  nlohmann::json body{{"name", name}, {"color", color}};
  if (!description.empty()) body["description"] = description;
  return {"POST", client.repoPath("/labels"), std::move(body)};
}

Request editLabel(const Client& client, int64_t id, const nlohmann::json& changes) {
  return {"PATCH", labelPath(client, id), changes};
}

Request deleteLabel(const Client& client, int64_t id) { return {"DELETE", labelPath(client, id), std::nullopt}; }

}  // namespace vorl::api
