// `repo sync`: brings a fork's branch up to its parent's with git alone (the server offers no
// endpoint for it): the parent's branch is fetched from its clone URL and pushed to the fork.
// The answer names the addresses and the branch: an address is fetched from (or pushed to) only
// over https (or ssh, as the fork's own remote) on the fork's forge, the branch only as a full ref.
#include <cstdlib>
#include <optional>
#include <string>

#include "api/repositories.h"
#include "base/error.h"
#include "base/tempfile.h"
#include "base/url.h"
#include "base/utf8.h"
#include "cli/core/repo_target.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "repo/git.h"
#include "repo/branches.h"
#include "repo/remote_address.h"
#include "repo/repo.h"

namespace vorl::cli {
namespace {

struct SyncOptions {
  std::string branch;
  bool force = false;
};

/// "1 commit", "3 commits".
std::string commitCount(const std::string& from, const std::string& to) {
  const std::string range = from.empty() ? to : from + ".." + to;
  const std::string count = repo::gitOutput("", {"rev-list", "--count", "--end-of-options", range});
  return count + (count == "1" ? " commit" : " commits");
}

/// The fork's branch as the remote has it (fetched when its commit is not here yet), or empty.
std::string forkCommit(const std::string& remote, const std::string& branch) {
  const std::optional<std::string> commit = repo::remoteBranchCommit(remote, branch);
  if (!commit) return "";
  if (!repo::commitOf(*commit).empty()) return *commit;
  return repo::fetchCommit(remote, "refs/heads/" + branch);
}

/// Moves the local branch `branch` forward to `target` when that loses nothing: checked out in
/// a working tree of the clone (this one or another), only there and only when that tree is
/// clean; otherwise says why it was left alone.
void fastForwardLocal(Context& ctx, const std::string& branch, const std::string& target) {
  const std::string ref = "refs/heads/" + branch;
  const std::string local = repo::commitOf(ref);
  if (local.empty() || local == target) return;
  if (!repo::isAncestor(local, target)) {
    ctx.err() << "Local branch " << branch << " has commits of its own: left as it is\n";
    return;
  }
  const std::optional<std::string> tree = repo::worktreeWithBranch(branch);
  if (!tree) {
    repo::gitRun({"update-ref", ref, target, local});
    return;
  }
  // Our own tree is named as "the working tree", another by its directory.
  const bool ours = repo::currentBranch(ctx.dir()) == branch;
  const std::string which = ours ? "the working tree" : "the working tree " + *tree;
  const base::ProcessResult status = repo::runGit(*tree, {"status", "--porcelain", "--untracked-files=no"});
  if (!status.ok() || !base::trimSpace(status.out).empty()) {
    // A tree git cannot read (moved or removed without `git worktree remove`) is left alone too.
    ctx.err() << "Local branch " << branch << " not fast-forwarded: " << which
              << (status.ok() ? " has uncommitted changes\n" : " cannot be read\n");
    return;
  }
  const base::ProcessResult merged = repo::runGit(*tree, {"merge", "--ff-only", "--quiet", target});
  if (!merged.ok()) {
    ctx.err() << "Local branch " << branch << " not fast-forwarded in " << which << ": "
              << base::trimSpace(merged.err) << "\n";
  }
}

/// How git reaches the fork: its remote in this clone, or, where it is no remote here (-R), its
/// clone address from the answer, which must be on the API's host.
struct ForkPlace {
  std::string remote;       ///< a remote's name or an address, for git's commands
  repo::GitAddress address;  ///< what that remote's address is
  bool here = false;         ///< a remote of this clone, whose local branch follows it
};

ForkPlace forkPlace(Context& ctx, const api::Repo& fork, const std::string& apiHost) {
  const std::string& remote = ctx.client().Remote;
  if (!remote.empty()) return {remote, repo::classifyGitAddress(repo::rawURL(ctx.settings(), ctx.dir(), remote)), true};
  const std::string address = chosenCloneURL(ctx, fork.CloneURL, fork.SSHURL);
  repo::checkFetchAddress(address, {apiHost}, !fork.SSHURL.empty() && address == fork.SSHURL);
  return {address, repo::classifyGitAddress(address), false};
}

/// The parent's clone address, when git would fetch it over https (or ssh, as the fork's own
/// address is) from the fork's forge: the host of the fork's address or of the API.
std::string parentAddress(Context& ctx, const api::RepoParent& parent, const ForkPlace& fork, const std::string& apiHost) {
  const std::string address = chosenCloneURL(ctx, parent.CloneURL, parent.SSHURL);
  repo::checkFetchAddress(address, {apiHost, fork.address.host}, fork.address.transport == repo::GitTransport::Ssh);
  return address;
}

/// Outside any clone, a temporary bare repository carries the commits from the parent to the
/// fork: the git calls of the sync find it through GIT_DIR while this lives.
class ScratchRepository {
 public:
  ScratchRepository() {
    if (!repo::gitOutput("", {"rev-parse", "--git-dir"}).empty()) return;
    dir_.emplace("vorl-sync-");
    repo::gitRun({"init", "--quiet", "--bare", dir_->path()});
    ::setenv("GIT_DIR", dir_->path().c_str(), 1);
  }
  ~ScratchRepository() {
    if (dir_) ::unsetenv("GIT_DIR");
  }
  ScratchRepository(const ScratchRepository&) = delete;
  ScratchRepository& operator=(const ScratchRepository&) = delete;

 private:
  std::optional<base::TempDir> dir_;
};

void repoSyncRun(Context& ctx, const SyncOptions& o, const Args&) {
  if (!o.branch.empty()) repo::checkBranchName(o.branch);
  api::Client& client = ctx.client();
  const api::RepoRef& here = ctx.repo();
  const auto fork = api::fetch<api::Repo>(client, api::getRepo(here.owner, here.name));
  const std::string name = here.fullName();
  if (!fork.Fork || !fork.Parent) throw base::Error(name + " is not a fork");
  const std::string branch = o.branch.empty() ? fork.DefaultBranch : o.branch;
  if (o.branch.empty()) repo::checkBranchName(branch);
  const std::string parent = fork.Parent->FullName;
  const std::string ref = "refs/heads/" + branch;
  // With -R the fork need not be a remote of the clone here (nor need there be a clone): its
  // clone address stands for the remote then, and the local branch is not the fork's.
  const std::string apiHost = base::parseUrl(client.BaseURL).hostname();
  const ForkPlace place = forkPlace(ctx, fork, apiHost);
  const std::string source = parentAddress(ctx, *fork.Parent, place, apiHost);
  const ScratchRepository scratch;
  const std::string before = forkCommit(place.remote, branch);
  // Fetched by URL: syncing adds no remote to the clone.
  const std::string upstream = repo::fetchCommit(source, ref);
  if (before == upstream) {
    ctx.out() << name << ":" << branch << " is already up to date\n";
    if (place.here) fastForwardLocal(ctx, branch, upstream);
    return;
  }
  std::vector<std::string> options{"--quiet"};
  if (!before.empty() && !repo::isAncestor(before, upstream)) {
    if (!o.force) {
      throw base::Error(name + "'s " + branch + " has diverged from " + parent + "'s: use --force to overwrite it");
    }
    // Overwrites only the commit looked at here: a push to the fork meanwhile makes it fail.
    options.push_back("--force-with-lease=" + ref + ":" + before);
  }
  const std::string count = commitCount(before, upstream);
  ctx.err().flush();
  repo::pushShowingProgress(options, place.remote, {upstream + ":" + ref}, ctx.err());
  ctx.out() << "Synced " << name << ":" << branch << " from " << parent << " (" << count << ")\n";
  if (place.here) fastForwardLocal(ctx, branch, upstream);
}

}  // namespace

CommandTable repoSyncCommands() {
  return {command("repo", CommandDecl<SyncOptions>{
                              .use = "sync",
                              .shortText = "Bring a fork's branch up to its parent's",
                              .json = JsonRule::None,
                              .args = cmd::Args::none(),
                              .flags =
                                  [](cmd::Command& c, SyncOptions& o) {
                                    c.flags().stringVar(&o.branch, "branch", 'b', "",
                                                        "`branch` to sync (default: the fork's default branch)");
                                    c.flags().boolVar(&o.force, "force", 'f', false,
                                                      "overwrite the fork's branch when it has diverged");
                                  },
                              .run = repoSyncRun,
                          })};
}

}  // namespace vorl::cli
