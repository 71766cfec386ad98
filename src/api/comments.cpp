#include "api/comments.h"

#include "api/issues.h"

namespace vorl::api {
namespace {

std::string commentPath(const Client& client, int64_t id) {
  return client.repoPath("/issues/comments/" + std::to_string(id));
}

std::string issueCommentsPath(const Client& client, std::string_view number) {
  return issuePath(client, number, "/comments");
}

}  // namespace

Request createComment(const Client& client, std::string_view number, const std::string& body) {
  return {"POST", issueCommentsPath(client, number), nlohmann::json{{"body", body}}};
}

Request listComments(const Client& client, std::string_view number) {
  return {"GET", issueCommentsPath(client, number), std::nullopt};
}

Request getComment(const Client& client, int64_t id) { return {"GET", commentPath(client, id), std::nullopt}; }

Request editComment(const Client& client, int64_t id, const std::string& body) {
  return {"PATCH", commentPath(client, id), nlohmann::json{{"body", body}}};
}

Request deleteComment(const Client& client, int64_t id) { return {"DELETE", commentPath(client, id), std::nullopt}; }

}  // namespace vorl::api
