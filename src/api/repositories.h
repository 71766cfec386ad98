#pragma once
// The requests of a repository itself: the entries of a directory in its files.
#include <string_view>

#include "api/client.h"

namespace vorl::api {

/// GET the entries of directory `dir` (a path of "/"-separated segments) in the client's
/// repository at `ref`; an empty ref is the repository's default branch.
Request listContents(const Client& client, std::string_view dir, std::string_view ref);

}  // namespace vorl::api
