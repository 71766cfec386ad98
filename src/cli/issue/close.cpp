// Closing an issue, with an optional closing comment, and reopening issues.
#include "api/issues.h"
#include "cli/closing/closing.h"
#include "cli/completion/completion.h"
#include "cli/core/families.h"

namespace vorl::cli {
namespace {

// Gives reopen the current state of the item. The answer may describe a pull request; a merged one
// reports "merged" in place of its State, which keeps it distinct from one that was merely closed.
std::string issueState(api::Client& client, const api::RepoRef& repo, const std::string& number) {
  const auto issue = api::fetch<api::Issue>(client, api::getIssue(repo, number));
  return issue.PullRequest && issue.PullRequest->Merged ? "merged" : issue.State;
}

}  // namespace

// Both commands change the issue through api::editIssue. Close completes from open issues and
// reopen from closed ones, and only reopen is handed issueState.
CommandTable issueCloseCommands() {
  return {command("issue", closeDecl<api::Issue>("Close an issue", "issue", "issue number", api::editIssue,
                                                 completeOpenIssues)),
          command("issue", reopenDecl("Reopen issues", "issue", "issue", api::editIssue, issueState,
                                     completeClosedIssues))};
}

}  // namespace vorl::cli
