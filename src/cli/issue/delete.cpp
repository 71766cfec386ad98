// Deleting an issue after showing which one.
#include "api/issues.h"
#include "cli/ask/changes.h"
#include "cli/completion/completion.h"
#include "cli/browser/show_group.h"
#include "cli/core/runner.h"
#include "cli/core/families.h"
#include "cli/core/validators.h"

namespace vorl::cli {
namespace {

// Fetches the issue, asks about it by number and title, and only then returns the delete request.
std::optional<Call> issueDeleteCall(Context& ctx, const ConfirmOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  // Read also with --yes: a missing issue fails here, before the deletion.
  const auto issue = api::fetch<api::Issue>(client, api::getIssue(ctx.repo(), args[0]));
  // The prompt, the request and the success message all use this one number, taken from the
  // fetched issue.
  const std::string number = std::to_string(issue.Number);
  // --yes skips the question but not the fetch above. Any refusal returns no Call, so the issue
  // stays.
  if (!o.yes && !confirm(ctx, "Delete issue #" + number + " \"" + issue.Title + "\"? [y/N] ")) return std::nullopt;
  return Call{api::deleteIssue(ctx.repo(), number), "Deleted issue #" + number};
}

}  // namespace

// defineConfirmFlags fills the ConfirmOptions whose `yes` field the call checks. No render is
// given, because the message in the Call already reports the result.
CommandTable issueDeleteCommands() {
  return {command("issue", CommandDecl<ConfirmOptions>{
                               .use = "delete <number>",
                               .shortText = "Delete an issue",
                               .json = JsonRule::None,
                               .args = cmd::Args::exactly(1),
                               .validators = {numberArg("issue number")},
                               .complete = completeIssues,
                               .flags = defineConfirmFlags,
                               .call = issueDeleteCall,
                           })};
}

}  // namespace vorl::cli
