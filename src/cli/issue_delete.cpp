// Deleting an issue after showing which one.
#include "api/issues.h"
#include "cli/changes.h"
#include "cli/completion.h"
#include "cli/group.h"
#include "cli/runner.h"
#include "cli/subcommands.h"
#include "cli/validators.h"

namespace vorl::cli {
namespace {

void issueDeleteRun(Context& ctx, const ConfirmOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  // Read also with --yes: a missing issue fails here, before the deletion.
  const auto issue = api::fetch<api::Issue>(client, api::getIssue(client, args[0]));
  const std::string number = std::to_string(issue.Number);
  if (!o.yes && !confirmDeletion(ctx, "Delete issue #" + number + " \"" + issue.Title + "\"? [y/N] ")) return;
  api::checkedBody(client.Send(api::deleteIssue(client, number)));
  ctx.out() << "Deleted issue #" << number << "\n";
}

}  // namespace

void addIssueDeleteCommand(cmd::Command& issue, const Session& session) {
  auto& del = addCommand<ConfirmOptions>(issue, session, "delete <number>", "Delete an issue", issueDeleteRun, defineYesFlag);
  takesIssueNumber(del, session);
}

}  // namespace vorl::cli
