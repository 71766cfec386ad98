#pragma once
// Branches: names git takes as such, ancestry, branches on the other side of a remote, the
// working trees they are checked out in, and pushing with git's own messages on standard error.
// Names, remotes and addresses handed in may come from a server's answer or the configuration:
// they reach git only where it cannot read them as options, and branches only as full refs.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vorl::repo {

/// Throws "invalid branch name: %q" for a name git does not take as a branch name as it
/// stands: one it refuses, one that would read as an option, and the shorthands it would
/// expand ("@{-1}", the branch checked out before; "@", HEAD).
void checkBranchName(const std::string& name);

/// Whether commit `ancestor` is `descendant` or one of its ancestors.
bool isAncestor(const std::string& ancestor, const std::string& descendant);

/// The commit branch `branch` of `remote` (a remote's name or a URL) points at, or nothing when
/// the remote has no such branch; throws when the remote cannot be asked.
std::optional<std::string> remoteBranchCommit(const std::string& remote, const std::string& branch);

/// Runs `git push OPTIONS -- REMOTE REFSPECS` in our working directory, all its messages going
/// to standard error (what git prints on standard output, such as the upstream it set, is
/// written to `messages`, the caller's standard error); a failure reads "git push: exit status
/// N" (git has said why above it).
void pushShowingProgress(const std::vector<std::string>& options, const std::string& remote,
                         const std::vector<std::string>& refspecs, std::ostream& messages);

/// The commit `rev` names in the working tree's repository, or empty.
std::string commitOf(const std::string& rev);

/// Fetches the full ref `ref` ("refs/heads/main", never a refspec) from `source` (a remote's
/// name or a URL; no remote is added, no local ref is written) and returns the commit fetched.
std::string fetchCommit(const std::string& source, const std::string& ref);

/// Fetches branch `branch` of `remote` into refs/remotes/REMOTE/BRANCH, forced as a fetch of the
/// remote's branches is (named explicitly: a clone made with --single-branch fetches no others).
void fetchRemoteBranch(const std::string& remote, const std::string& branch);

/// The top directory of the working tree of this repository that has `branch` checked out, or
/// nothing when none has.
std::optional<std::string> worktreeWithBranch(const std::string& branch);

/// The same, read from the output of `git worktree list --porcelain`.
std::optional<std::string> worktreeWithBranch(std::string_view porcelain, std::string_view branch);

}  // namespace vorl::repo
