// Checking out a pull request's head as a local branch that tracks the forge's pull ref.
#include "api/pulls.h"
#include "base/error.h"
#include "cli/completion.h"
#include "cli/pr_flow.h"
#include "cli/runner.h"
#include "cli/validators.h"
#include "repo/git.h"

namespace vorl::cli {
namespace {

struct CheckoutOptions {
  std::string branch;
  bool force = false;
};

/// Whether `ancestor` is `descendant` or one of its ancestors.
bool isAncestor(const std::string& ancestor, const std::string& descendant) {
  return repo::runGit("", {"merge-base", "--is-ancestor", ancestor, descendant}).ok();
}

void prCheckoutRun(Context& ctx, const CheckoutOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  const api::HttpResponse response = client.Send(api::getPull(client, args[0]));
  const auto pr = api::Result<api::PullRequest>(response);
  const std::string branch = o.branch.empty() ? pr.Head.Ref : o.branch;
  // git refuses names that are not branch names, and names that would read as options.
  if (!repo::runGit("", {"check-ref-format", "--branch", branch}).ok()) {
    throw base::Error("invalid branch name: \"" + branch + "\"");
  }
  const std::string number = std::to_string(pr.Number);
  const std::string pullRef = "refs/pull/" + number + "/head";
  repo::gitRun({"fetch", "--quiet", "--no-tags", client.Remote, pullRef});
  const std::string fetched = repo::gitOutput("", {"rev-parse", "--verify", "--quiet", "FETCH_HEAD^{commit}"});
  if (fetched.empty()) throw base::Error("git fetch " + client.Remote + " " + pullRef + ": no commit fetched");

  const std::string existing = repo::gitOutput("", {"rev-parse", "--verify", "--quiet", "refs/heads/" + branch});
  if (!existing.empty() && !o.force && !isAncestor(existing, fetched)) {
    throw base::Error("branch \"" + branch + "\" has diverged from pull request #" + number +
                      "; use --force to reset it");
  }
  // -C creates the branch or moves it; like any switch it refuses to overwrite local changes.
  repo::gitRun({"switch", "--quiet", "-C", branch, fetched});
  repo::gitRun({"config", "branch." + branch + ".remote", client.Remote});
  repo::gitRun({"config", "branch." + branch + ".merge", pullRef});
  if (ctx.json()) {
    ctx.printJSON(response);
    return;
  }
  ctx.out() << "Switched to branch " << branch << " at pull request #" << number << ": " << pr.Title << "\n";
}

}  // namespace

void addPRCheckoutCommand(cmd::Command& pr, const Session& session) {
  auto& checkout = addCommand<CheckoutOptions>(
      pr, session, "checkout <number>", "Check out a pull request as a local branch", prCheckoutRun,
      [](cmd::Command& c, CheckoutOptions& o) {
        c.flags().stringVar(&o.branch, "branch", 'b', "", "local branch name (default: the head branch's name)");
        c.flags().boolVar(&o.force, "force", 'f', false, "reset a branch that has diverged");
      });
  checkout.args = cmd::Args::exactly(1);
  checkout.argValidators = {numberArg("pull request number")};
  checkout.validArgsFunction = completeOpenPRs(session);
}

}  // namespace vorl::cli
