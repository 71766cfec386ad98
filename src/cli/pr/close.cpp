// Closing a pull request, with an optional closing comment, and reopening pull requests.
#include "api/pulls.h"
#include "cli/closing/closing.h"
#include "cli/completion/completion.h"
#include "cli/core/families.h"

namespace vorl::cli {
namespace {

// Asks the server for the pull request on each call. MergedAt outranks State, so one that is
// merged and also "closed" comes back as "merged".
std::string pullState(api::Client& client, const api::RepoRef& repo, const std::string& number) {
  const auto pull = api::fetch<api::PullRequest>(client, api::getPull(repo, number));
  return pull.MergedAt ? "merged" : pull.State;
}

}  // namespace

// Both commands send their change through api::editPull; close completes open pull requests,
// reopen closed ones.
CommandTable prCloseCommands() {
  return {command("pr", closeDecl<api::PullRequest>("Close a pull request", "PR", "pull request number", api::editPull,
                                                    completeOpenPRs)),
          command("pr", reopenDecl("Reopen pull requests", "PR", "pull request", api::editPull, pullState,
                                   completeClosedPRs))};
}

}  // namespace vorl::cli
