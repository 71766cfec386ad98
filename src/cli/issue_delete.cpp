// Deleting an issue after showing which one.
#include "api/issues.h"
#include "cli/changes.h"
#include "cli/completion.h"
#include "cli/group.h"
#include "cli/runner.h"
#include "cli/root.h"
#include "cli/validators.h"

namespace vorl::cli {
namespace {

// Does the lookup and the question itself, but leaves the deletion to the caller by returning a
// Call. An empty result means the user declined.
std::optional<Call> issueDeleteCall(Context& ctx, const ConfirmOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  // Read also with --yes: a missing issue fails here, before the deletion.
  const auto issue = api::fetch<api::Issue>(client, api::getIssue(client, args[0]));
  // Taken from the fetched issue and used for the prompt, the request and the message, so all
  // three name the same issue.
  const std::string number = std::to_string(issue.Number);
  // The title lets the user recognise a mistyped number before agreeing.
  if (!o.yes && !confirm(ctx, "Delete issue #" + number + " \"" + issue.Title + "\"? [y/N] ")) return std::nullopt;
  return Call{api::deleteIssue(client, number), "Deleted issue #" + number};
}

}  // namespace

// The validator guarantees a number before the call fetches the issue with it.
CommandTable issueDeleteCommands() {
  return {command("issue", CommandSpec<ConfirmOptions>{
                               .use = "delete <number>",
                               .shortText = "Delete an issue",
                               .json = JsonRule::None,
                               .args = cmd::Args::exactly(1),
                               .validators = {numberArg("issue number")},
                               .complete = completeIssues,
                               .flags = defineYesFlag,
                               .call = issueDeleteCall,
                           })};
}

}  // namespace vorl::cli
