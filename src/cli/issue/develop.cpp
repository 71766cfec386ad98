// `issue develop`: a branch for an issue, made on the server from the base branch, recorded on
// the issue, and checked out here on request.
#include <string>

#include "api/branches.h"
#include "api/issues.h"
#include "api/repositories.h"
#include "base/error.h"
#include "cli/completion/completion.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "cli/core/validators.h"
#include "repo/branches.h"
#include "repo/git.h"

namespace vorl::cli {
namespace {

/// The most characters of the title that go into a branch name.
constexpr std::size_t kSlugLength = 40;

struct DevelopOptions {
  std::string name;
  std::string base;
  bool checkout = false;
};

bool isAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

/// "12-crash-on-empty-config" for issue 12 "Crash on empty config!": lower-case ASCII letters
/// and digits of the title, every other run as one "-", cut to kSlugLength, no "-" at either end.
std::string branchNameFor(int64_t number, const std::string& title) {
  std::string slug;
  for (char c : title) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (isAsciiAlnum(c)) {
      slug += c;
    } else if (!slug.empty() && slug.back() != '-') {
      slug += '-';
    }
  }
  if (slug.size() > kSlugLength) slug.resize(kSlugLength);
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  const std::string prefix = std::to_string(number);
  return slug.empty() ? prefix : prefix + "-" + slug;
}

/// Fetches `branch` from `remote` and switches to it, the local branch tracking the remote one.
void checkOutTracking(Context& ctx, const std::string& remote, const std::string& branch) {
  const std::string tracking = remote + "/" + branch;
  repo::fetchRemoteBranch(remote, branch);
  if (!repo::commitOf("refs/heads/" + branch).empty()) {
    repo::gitRun({"switch", "--quiet", branch});
  } else {
    repo::gitRun({"switch", "--quiet", "-c", branch, "--track", tracking});
  }
  ctx.out() << "Switched to branch " << branch << " tracking " << tracking << "\n";
}

void issueDevelopRun(Context& ctx, const DevelopOptions& o, const Args& args) {
  if (!o.name.empty()) repo::checkBranchName(o.name);
  if (!o.base.empty()) repo::checkBranchName(o.base);
  api::Client& client = ctx.client();
  if (o.checkout) ctx.cloneRemote("issue develop --checkout");  // before anything is sent
  const std::string& number = args[0];
  api::Issue issue;
  // Only the issue's own 404 is "not found": the branch requests word theirs (a missing base).
  wordingNotFound(ctx, argumentNotFound("issue #"), args,
                  [&] { issue = api::fetch<api::Issue>(client, api::getIssue(ctx.repo(), number)); });
  // The branch goes on the issue asked for, whatever the answer says it is about.
  const int64_t asked = answeredNumber(number, issue.Number, "issue");
  if (issue.PullRequest) throw base::Error("#" + std::to_string(asked) + " is a pull request");
  const std::string branch = o.name.empty() ? branchNameFor(asked, issue.Title) : o.name;
  repo::checkBranchName(branch);
  std::string base = o.base;
  if (base.empty()) {
    base = api::fetch<api::Repo>(client, api::getRepo(ctx.repo().owner, ctx.repo().name)).DefaultBranch;
    repo::checkBranchName(base);
  }

  const api::HttpResponse created = client.send(api::createBranch(ctx.repo(), branch, "refs/heads/" + base));
  if (created.status == 409 && o.checkout) {
    ctx.err() << "Branch " << branch << " already exists\n";
    return checkOutTracking(ctx, client.Remote, branch);
  }
  if (created.status == 409) throw base::Error("branch " + branch + " already exists");
  api::checkedBody(created);
  api::checkedBody(client.send(api::editIssue(ctx.repo(), number, {{"ref", "refs/heads/" + branch}})));
  ctx.out() << "Created branch " << branch << " for issue #" << asked << "\n";
  if (o.checkout) checkOutTracking(ctx, client.Remote, branch);
}

}  // namespace

CommandTable issueDevelopCommands() {
  return {command("issue", CommandDecl<DevelopOptions>{
                               .use = "develop <number>",
                               .shortText = "Create a branch for an issue",
                               .json = JsonRule::None,
                               .args = cmd::Args::exactly(1),
                               .validators = {numberArg("issue number")},
                               .complete = completeIssues,
                               .flags =
                                   [](cmd::Command& c, DevelopOptions& o) {
                                     c.flags().stringVar(&o.name, "name", 'n', "",
                                                         "`branch` name (default: NUMBER-slug-of-the-title)");
                                     c.flags().stringVar(&o.base, "base", 'b', "",
                                                         "`branch` to start from (default: the repository's default branch)");
                                     c.flags().boolVar(&o.checkout, "checkout", 'c', false,
                                                       "fetch the branch and switch to it, tracking the remote one");
                                   },
                               .run = issueDevelopRun,
                           })};
}

}  // namespace vorl::cli
