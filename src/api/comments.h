#pragma once
// The requests of an issue's conversation: its comments, addressed by issue number or by id.
#include <cstdint>
#include <string>
#include <string_view>

#include "api/client.h"
#include "api/repo_ref.h"

namespace vorl::api {

/// POST a comment with `body` to issue (or pull request) `number`.
Request createComment(const RepoRef& repo, std::string_view number, const std::string& body);
/// GET the comments of issue `number`.
Request listComments(const RepoRef& repo, std::string_view number);
/// GET comment `id`.
Request getComment(const RepoRef& repo, int64_t id);
/// PATCH comment `id` with `body`.
Request editComment(const RepoRef& repo, int64_t id, const std::string& body);
/// DELETE comment `id`.
Request deleteComment(const RepoRef& repo, int64_t id);

}  // namespace vorl::api
