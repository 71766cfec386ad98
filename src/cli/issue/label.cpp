// Changing the labels of one issue: add, remove, replace, clear.
#include "api/issues.h"
#include "api/labels.h"
#include "base/integer.h"
#include "cli/completion/completion.h"
#include "cli/ask/changes.h"
#include "cli/names/match.h"
#include "cli/names/match.h"
#include "cli/core/runner.h"
#include "cli/core/families.h"
#include "cli/core/validators.h"

namespace vorl::cli {
namespace {

using LabelRequest = api::Request (*)(const api::RepoRef&, std::string_view, const std::vector<int64_t>&);

// Costs one request per call, so callers use it only where a name has to be looked up.
std::vector<api::Label> repositoryLabels(Context& ctx) {
  return api::fetch<std::vector<api::Label>>(ctx.client(), api::listLabels(ctx.repo()));
}

/// Resolves the names after the issue number (exact names, any letter case) for `request`;
/// "<done> #<number>" follows. The answer is the issue's new label list.
std::function<std::optional<Call>(Context&, const NoOptions&, const Args&)> labelsCall(LabelRequest request,
                                                                                       std::string done) {
  // Captures by value, because the returned function is stored in the command and runs after
  // labelsCall's parameters are gone.
  return [request, done](Context& ctx, const NoOptions&, const Args& args) -> std::optional<Call> {
    // The first argument is the issue number: {"12", "bug", "ui"} gives {"bug", "ui"}. The offset
    // needs at least one argument, which the argument counts of add and set ensure. `set 12` gives
    // an empty list.
    const std::vector<std::string> names(args.begin() + 1, args.end());
    const std::vector<int64_t> ids = resolveLabels(names, repositoryLabels(ctx), false, ctx.err(), ctx.errPalette().on());
    // For add on issue 12 the message reads "Added labels to issue #12".
    return Call{request(ctx.repo(), args[0], ids), done + " #" + args[0]};
  };
}

// Takes a single label, given by ID or by name, unlike add and set, which treat each argument as a
// name.
std::optional<Call> issueLabelRemoveCall(Context& ctx, const NoOptions&, const Args& args) {
  // A number is a label id and needs no lookup; a name must match exactly, letter case included.
  const std::optional<int64_t> given = base::parseInt64(args[1]);
  // "42" is used directly as ID 42, even if some label is named "42"; "bug" is not a number, so
  // the labels are fetched and its ID is taken from the match.
  const int64_t id = given ? *given : findLabelByName(repositoryLabels(ctx), args[1]).ID;
  return Call{api::removeIssueLabel(ctx.repo(), args[0], id), "Removed label from issue #" + args[0]};
}

// Needs no label lookup, since the request carries only the issue number.
std::optional<Call> issueLabelClearCall(Context& ctx, const NoOptions&, const Args& args) {
  return Call{api::clearIssueLabels(ctx.repo(), args[0]), "Cleared all labels from issue #" + args[0]};
}

/// An issue-label command: the issue number first, checked; labels after it completed.
CommandDecl<NoOptions, std::vector<api::Label>> labelChange(std::string use, std::string shortText, cmd::Args count,
                                                            Completer complete) {
  // Leaves .call unset: the caller must assign it before the command is handed to the table, as
  // add and set do.
  return {.use = std::move(use),
          .shortText = std::move(shortText),
          .json = JsonRule::ServerAnswer,
          .args = count,
          .validators = {numberArg("issue number")},
          .complete = std::move(complete)};
}

}  // namespace

CommandTable issueLabelCommands() {
  // At least two arguments, so that a label follows the number.
  auto add = labelChange("add <number> <label>...", "Add labels to an issue", cmd::Args::atLeast(2),
                         completeIssueLabelArgs);
  add.call = labelsCall(api::addIssueLabels, "Added labels to issue");
  // One argument is enough here, so the number may stand alone and the replacement list is then
  // empty.
  auto set = labelChange("set <number> <label>...", "Set labels for an issue (replaces all labels)",
                         cmd::Args::atLeast(1), completeIssueLabelArgs);
  set.call = labelsCall(api::replaceIssueLabels, "Set labels for issue");
  // Written out instead of using labelChange, because its declaration does not use a label list as
  // the answer type. Exactly two arguments means one label per run.
  CommandDecl<> remove{.use = "remove <number> <label>",
                       .shortText = "Remove a label from an issue",
                       .json = JsonRule::ServerAnswer,
                       .args = cmd::Args::exactly(2),
                       .validators = {numberArg("issue number")},
                       .complete = completeIssueLabelArgs,
                       .call = issueLabelRemoveCall};
  // The number is the only argument, so completion offers issues and no labels.
  CommandDecl<> clear{.use = "clear <number>",
                      .shortText = "Remove all labels from an issue",
                      .json = JsonRule::ServerAnswer,
                      .args = cmd::Args::exactly(1),
                      .validators = {numberArg("issue number")},
                      .complete = completeIssues,
                      .call = issueLabelClearCall};
  // The group comes first and the commands name it as their parent through "issue label". Each
  // declaration is moved from here and must not be used afterwards.
  return {group("issue", "label", "Manage issue labels"), command("issue label", std::move(add)),
          command("issue label", std::move(remove)), command("issue label", std::move(set)),
          command("issue label", std::move(clear))};
}

}  // namespace vorl::cli
