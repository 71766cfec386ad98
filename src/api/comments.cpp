/*
 * Builds the requests for an issue's comments without sending them; two private helpers hold the
 * paths, so creating and listing share the address under an issue, while reading, editing and
 * deleting share the one keyed by comment id.
 */
#include "api/comments.h"

#include "api/issues.h"

namespace vorl::api {
namespace {

// No issue number is needed: id 7 becomes "/issues/comments/7" within the repository.
std::string commentPath(const RepoRef& repo, int64_t id) {
  return repoPath(repo, "/issues/comments/" + std::to_string(id));
}

std::string issueCommentsPath(const RepoRef& repo, std::string_view number) {
  return issuePath(repo, number, "/comments");
}

}  // namespace

Request createComment(const RepoRef& repo, std::string_view number, const std::string& body) {
  return {"POST", issueCommentsPath(repo, number), nlohmann::json{{"body", body}}};
}

Request listComments(const RepoRef& repo, std::string_view number) {
  return {"GET", issueCommentsPath(repo, number), std::nullopt};
}

Request getComment(const RepoRef& repo, int64_t id) { return {"GET", commentPath(repo, id), std::nullopt}; }

Request editComment(const RepoRef& repo, int64_t id, const std::string& body) {
  return {"PATCH", commentPath(repo, id), nlohmann::json{{"body", body}}};
}

Request deleteComment(const RepoRef& repo, int64_t id) { return {"DELETE", commentPath(repo, id), std::nullopt}; }

}  // namespace vorl::api
