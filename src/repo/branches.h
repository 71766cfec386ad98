#pragma once
// Branches: names git takes as such, ancestry, branches on the other side of a remote, and
// pushing to one with git's own messages on standard error.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vorl::repo {

/// Throws "invalid branch name: %q" for a name git does not take as a branch name (or that
/// would read as an option).
void checkBranchName(const std::string& name);

/// Whether commit `ancestor` is `descendant` or one of its ancestors.
bool isAncestor(const std::string& ancestor, const std::string& descendant);

/// The commit branch `branch` of `remote` (a remote's name or a URL) points at, or nothing when
/// the remote has no such branch; throws when the remote cannot be asked.
std::optional<std::string> remoteBranchCommit(const std::string& remote, const std::string& branch);

/// Runs `git push ARGS` in our working directory, all its messages going to standard error
/// (what git prints on standard output, such as the upstream it set, is written to `messages`,
/// the caller's standard error); a failure reads "git push: exit status N" (git has said why
/// above it).
void pushShowingProgress(const std::vector<std::string>& args, std::ostream& messages);

/// The commit `rev` names in the working tree's repository, or empty.
std::string commitOf(const std::string& rev);

/// Fetches `ref` from `source` (a remote's name or a URL; no remote is added) and returns the
/// commit fetched.
std::string fetchCommit(const std::string& source, const std::string& ref);

}  // namespace vorl::repo
