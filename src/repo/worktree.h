#pragma once
// What workflow scaffolding asks git about other repositories and the user's working tree: a
// remote's default branch, a throw-away shallow copy, and whether a file is safe to overwrite.
#include <string>
#include <string_view>

#include "base/tempfile.h"

namespace vorl::repo {

/// The branch the remote repository at `url` has checked out as HEAD.
std::string defaultBranch(const std::string& url);
/// The branch named by the first "ref: refs/heads/<branch>" line of `git ls-remote --symref`
/// output; throws base::Error when there is none.
std::string defaultBranchFromLsRemote(std::string_view output);

/// A depth-1 clone of `url` at branch or tag `ref` (empty: the remote's default) in a new
/// "vorl-clone-" directory of the temporary directory. git's own messages reach our standard
/// error; on failure nothing is left behind. The caller owns the directory: it goes with
/// cleanup() or when the owner is dropped.
base::TempDir shallowClone(const std::string& url, const std::string& ref);

/// Whether `path` (relative to the working-tree top `root`) is in HEAD and has no change against
/// HEAD in the working tree or the index; any git failure counts as no.
bool isTrackedAndClean(const std::string& root, const std::string& path);

}  // namespace vorl::repo
