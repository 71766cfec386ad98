// Changing the labels of one issue: add, remove, replace, clear.
#include "api/issues.h"
#include "api/labels.h"
#include "base/integer.h"
#include "cli/completion.h"
#include "cli/changes.h"
#include "cli/label.h"
#include "cli/match.h"
#include "cli/runner.h"
#include "cli/subcommands.h"
#include "cli/validators.h"

namespace vorl::cli {
namespace {

using LabelRequest = api::Request (*)(const api::Client&, std::string_view, const std::vector<int64_t>&);

/// Resolves the names after the issue number (exact names, any letter case), sends them with
/// `request` and prints "<done> #<number>". The answer is the issue's new label list.
void sendLabels(Context& ctx, const Args& args, LabelRequest request, const std::string& done) {
  api::Client& client = ctx.client();
  const std::vector<std::string> names(args.begin() + 1, args.end());
  const auto labels = api::fetch<std::vector<api::Label>>(client, api::listLabels(client));
  const std::vector<int64_t> ids = resolveLabels(names, labels, false, ctx.err(), ctx.errPalette().on());
  sendChange(ctx, request(client, args[0], ids), [&](const api::HttpResponse& response) {
    api::Result<std::vector<api::Label>>(response);
    ctx.out() << done << " #" << args[0] << "\n";
  });
}

void issueLabelAddRun(Context& ctx, const Args& args) {
  sendLabels(ctx, args, api::addIssueLabels, "Added labels to issue");
}

void issueLabelSetRun(Context& ctx, const Args& args) {
  sendLabels(ctx, args, api::replaceIssueLabels, "Set labels for issue");
}

void issueLabelRemoveRun(Context& ctx, const Args& args) {
  api::Client& client = ctx.client();
  // A number is a label id and needs no lookup; a name must match exactly, letter case included.
  std::optional<int64_t> id = base::parseInt64(args[1]);
  if (!id) id = findLabelByName(api::fetch<std::vector<api::Label>>(client, api::listLabels(client)), args[1]).ID;
  sendStatusChange(ctx, api::removeIssueLabel(client, args[0], *id), "Removed label from issue #" + args[0]);
}

void issueLabelClearRun(Context& ctx, const Args& args) {
  api::Client& client = ctx.client();
  sendStatusChange(ctx, api::clearIssueLabels(client, args[0]), "Cleared all labels from issue #" + args[0]);
}

}  // namespace

void addIssueLabelCommands(cmd::Command& issue, const Session& session) {
  auto& group = issue.addCommand(std::make_unique<cmd::Command>("label", "Manage issue labels"));
  const struct {
    const char* use;
    const char* shortText;
    void (*run)(Context&, const Args&);
    cmd::Args args;
  } commands[] = {
      {"add <number> <label>...", "Add labels to an issue", issueLabelAddRun, cmd::Args::atLeast(2)},
      {"remove <number> <label>", "Remove a label from an issue", issueLabelRemoveRun, cmd::Args::exactly(2)},
      {"set <number> <label>...", "Set labels for an issue (replaces all labels)", issueLabelSetRun,
       cmd::Args::atLeast(1)},
      {"clear <number>", "Remove all labels from an issue", issueLabelClearRun, cmd::Args::exactly(1)},
  };
  for (const auto& c : commands) {
    auto& command = addCommand(group, session, c.use, c.shortText, c.run);
    command.args = c.args;
    command.argValidators = {numberArg("issue number")};
    // Labels follow the issue number; clear takes only the number.
    command.validArgsFunction =
        command.name() == "clear" ? completeIssues(session) : completeIssueLabelArgs(session);
  }
}

}  // namespace vorl::cli
