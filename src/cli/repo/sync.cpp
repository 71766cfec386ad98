// `repo sync`: brings a fork's branch up to its parent's with git alone (the server offers no
// endpoint for it): the parent's branch is fetched from its clone URL and pushed to the fork.
// The answer names the address and the branch: the address is fetched from only over https (or
// ssh, as the fork's own remote) on the fork's forge, the branch only as a full ref.
#include <string>

#include "api/repositories.h"
#include "base/error.h"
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

/// The parent's clone address, when git would fetch it over https (or ssh, as the fork's own
/// remote `remote` does) from the fork's forge: the host of that remote or of the API.
std::string parentAddress(Context& ctx, const api::RepoParent& parent, const std::string& remote) {
  const std::string address = chosenCloneURL(ctx, parent.CloneURL, parent.SSHURL);
  const repo::GitAddress own = repo::classifyGitAddress(repo::rawURL(ctx.settings(), ctx.dir(), remote));
  const std::string apiHost = base::parseUrl(ctx.client().BaseURL).hostname();
  repo::checkFetchAddress(address, {apiHost, own.host}, own.transport == repo::GitTransport::Ssh);
  return address;
}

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
  const std::string source = parentAddress(ctx, *fork.Parent, client.Remote);

  const std::string before = forkCommit(client.Remote, branch);
  // Fetched by URL: syncing adds no remote to the clone.
  const std::string upstream = repo::fetchCommit(source, ref);
  if (before == upstream) {
    ctx.out() << name << ":" << branch << " is already up to date\n";
    return fastForwardLocal(ctx, branch, upstream);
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
  repo::pushShowingProgress(options, client.Remote, {upstream + ":" + ref}, ctx.err());
  ctx.out() << "Synced " << name << ":" << branch << " from " << parent << " (" << count << ")\n";
  fastForwardLocal(ctx, branch, upstream);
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
