#pragma once
// Cloning a repository into a directory the user sees, and adding remotes to working trees.
#include <optional>
#include <string>
#include <vector>

namespace vorl::repo {

/// Runs `git clone <gitFlags...> -- <url> <dir>` with git's progress and errors on our
/// terminal. When git fails, a directory it created is removed; one that existed before is
/// left as it was. Throws base::Error "git clone <url>: <cause>".
void clone(const std::string& url, const std::string& dir, const std::vector<std::string>& gitFlags);

/// The URL of remote `name` in the working tree `dir` (empty: ours), or nothing when there is
/// no such remote.
std::optional<std::string> remoteURL(const std::string& dir, const std::string& name);

/// Adds remote `name` with `url` in the working tree `dir` (empty: ours).
void addRemote(const std::string& dir, const std::string& name, const std::string& url);

}  // namespace vorl::repo
