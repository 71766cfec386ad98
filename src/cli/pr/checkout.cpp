// Checking out a pull request's head as a local branch that tracks the forge's pull ref.
#include "api/pulls.h"
#include "base/error.h"
#include "cli/completion/completion.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "cli/core/validators.h"
#include "repo/branches.h"
#include "repo/git.h"

namespace vorl::cli {
namespace {

struct CheckoutOptions {
  std::string branch;
  bool force = false;
};

/// Makes `branch` (default: the head branch's name) point at the pull request's head and track
/// its pull ref.
void checkOut(Context& ctx, const api::PullRequest& pr, const CheckoutOptions& o, const Args& args) {
  const std::string& remote = ctx.cloneRemote("pr checkout");
  // The pull ref fetched is the one asked for, whatever the answer says it is about.
  const std::string number = std::to_string(answeredNumber(args[0], pr.Number, "pull request"));
  const std::string branch = o.branch.empty() ? pr.Head.Ref : o.branch;
  repo::checkBranchName(branch);
  const std::string pullRef = "refs/pull/" + number + "/head";
  const std::string fetched = repo::fetchCommit(remote, pullRef);
  const std::string existing = repo::commitOf("refs/heads/" + branch);
  if (!existing.empty() && !o.force && !repo::isAncestor(existing, fetched)) {
    throw base::Error("branch \"" + branch + "\" has diverged from pull request #" + number +
                      "; use --force to reset it");
  }
  // -C creates the branch or moves it; like any switch it refuses to overwrite local changes.
  repo::gitRun({"switch", "--quiet", "-C", branch, fetched});
  repo::gitRun({"config", "--", "branch." + branch + ".remote", remote});
  repo::gitRun({"config", "--", "branch." + branch + ".merge", pullRef});
}

}  // namespace

CommandTable prCheckoutCommands() {
  return {command("pr", CommandDecl<CheckoutOptions, api::PullRequest>{
                            .use = "checkout <number>",
                            .shortText = "Check out a pull request as a local branch",
                            .json = JsonRule::ServerAnswer,
                            .args = cmd::Args::exactly(1),
                            .validators = {numberArg("pull request number")},
                            .complete = completeOpenPRs,
                            .flags =
                                [](cmd::Command& c, CheckoutOptions& o) {
                                  c.flags().stringVar(&o.branch, "branch", 'b', "",
                                                      "local `branch` name (default: the head branch's name)");
                                  c.flags().boolVar(&o.force, "force", 'f', false, "reset a branch that has diverged");
                                },
                            .call = [](Context& ctx, const CheckoutOptions&, const Args& args) -> std::optional<Call> {
                              ctx.cloneRemote("pr checkout");  // before anything is sent
                              return Call{api::getPull(ctx.repo(), args[0]), ""};
                            },
                            .act = checkOut,
                            .render = [](Context& ctx, const api::PullRequest& pr, const CheckoutOptions& o,
                                         const Args&) {
                              ctx.out() << "Switched to branch " << (o.branch.empty() ? pr.Head.Ref : o.branch)
                                        << " at pull request #" << pr.Number << ": " << pr.Title << "\n";
                            },
                            .notFound = argumentNotFound("pull request #"),
                        })};
}

}  // namespace vorl::cli
