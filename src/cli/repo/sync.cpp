// `repo sync`: brings a fork's branch up to its parent's with git alone (the server offers no
// endpoint for it): the parent's branch is fetched from its clone URL and pushed to the fork.
#include <cstdlib>
#include <optional>
#include <string>

#include "api/repositories.h"
#include "base/error.h"
#include "base/tempfile.h"
#include "cli/core/repo_target.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "repo/git.h"
#include "repo/branches.h"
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
  const std::string count = repo::gitOutput("", {"rev-list", "--count", range});
  return count + (count == "1" ? " commit" : " commits");
}

/// The fork's branch as the remote has it (fetched when its commit is not here yet), or empty.
std::string forkCommit(const std::string& remote, const std::string& branch) {
  const std::optional<std::string> commit = repo::remoteBranchCommit(remote, branch);
  if (!commit) return "";
  if (!repo::commitOf(*commit).empty()) return *commit;
  return repo::fetchCommit(remote, "refs/heads/" + branch);
}

/// Moves the local branch `branch` forward to `target` when that loses nothing: checked out,
/// only with a clean working tree; otherwise says why it was left alone.
void fastForwardLocal(Context& ctx, const std::string& branch, const std::string& target) {
  const std::string local = repo::commitOf("refs/heads/" + branch);
  if (local.empty() || local == target) return;
  if (!repo::isAncestor(local, target)) {
    ctx.err() << "Local branch " << branch << " has commits of its own: left as it is\n";
    return;
  }
  if (repo::currentBranch(ctx.dir()) != branch) {
    repo::gitRun({"update-ref", "refs/heads/" + branch, target, local});
    return;
  }
  const std::string changes = repo::gitOutput("", {"status", "--porcelain", "--untracked-files=no"});
  if (!changes.empty()) {
    ctx.err() << "Local branch " << branch << " not fast-forwarded: the working tree has uncommitted changes\n";
    return;
  }
  repo::gitRun({"merge", "--ff-only", "--quiet", target});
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
  const std::string parent = fork.Parent->FullName;
  const std::string ref = "refs/heads/" + branch;

  // With -R the fork need not be a remote of the clone here (nor need there be a clone): its
  // clone address stands for the remote then, and the local branch is not the fork's.
  const bool forkIsHere = !client.Remote.empty();
  const std::string forkRemote = forkIsHere ? client.Remote : chosenCloneURL(ctx, fork.CloneURL, fork.SSHURL);
  const ScratchRepository scratch;
  const std::string before = forkCommit(forkRemote, branch);
  // Fetched by URL: syncing adds no remote to the clone.
  const std::string upstream = repo::fetchCommit(chosenCloneURL(ctx, fork.Parent->CloneURL, fork.Parent->SSHURL), ref);
  if (before == upstream) {
    ctx.out() << name << ":" << branch << " is already up to date\n";
    if (forkIsHere) fastForwardLocal(ctx, branch, upstream);
    return;
  }
  std::vector<std::string> push{"--quiet", forkRemote, upstream + ":" + ref};
  if (!before.empty() && !repo::isAncestor(before, upstream)) {
    if (!o.force) {
      throw base::Error(name + "'s " + branch + " has diverged from " + parent + "'s: use --force to overwrite it");
    }
    // Overwrites only the commit looked at here: a push to the fork meanwhile makes it fail.
    push.insert(push.begin(), "--force-with-lease=" + ref + ":" + before);
  }
  const std::string count = commitCount(before, upstream);
  ctx.err().flush();
  repo::pushShowingProgress(push, ctx.err());
  ctx.out() << "Synced " << name << ":" << branch << " from " << parent << " (" << count << ")\n";
  if (forkIsHere) fastForwardLocal(ctx, branch, upstream);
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
