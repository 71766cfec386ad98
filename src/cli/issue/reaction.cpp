/*
 * Lists, adds and removes the reactions on an issue. Add and remove share one pair of validators,
 * so both accept the same names, taken from the list in the header. Each command builds its
 * request from the checked arguments. List and add print from the parsed answer, while remove
 * supplies a finished message with its request.
 */
#include "cli/completion/completion.h"
#include "cli/issue/reaction.h"

#include <algorithm>
#include <string>

#include "api/tracking.h"
#include "base/tabwriter.h"
#include "base/timefmt.h"
#include "cli/browser/show_group.h"
#include "cli/core/families.h"
#include "cli/core/validators.h"

namespace vorl::cli {
namespace {

/// Throws "invalid emoji: ..." unless `name` is one of the reaction names.
void checkReaction(const std::string& name) {
  // The whole name must match: "heart" passes, "Heart" and "hear" do not.
  if (std::find(kReactionNames.begin(), kReactionNames.end(), name) != kReactionNames.end()) return;
  std::string valid;
  // The separator is empty only on the first pass, which gives "+1, -1, laugh" and so on with no
  // leading comma. The string_view is converted because it cannot be joined to a string with +
  // directly.
  for (const auto reaction : kReactionNames) valid += (valid.empty() ? "" : ", ") + std::string(reaction);
  throw base::Error("invalid emoji: " + name + " (valid: " + valid + ")");
}

void renderReactions(Context& ctx, const std::vector<api::Reaction>& reactions, const NoOptions&, const Args& args) {
  if (reactions.empty()) {
    // Goes to the error stream and returns before the header, so an empty result prints no table.
    ctx.err() << "No reactions on issue #" << args[0] << ".\n";
    return;
  }
  base::TabWriter tw(ctx.out());
  // Tabs separate the columns, so the header needs the same three cells as each row below.
  tw << "Emoji\tUser\tCreated\n";
  for (const auto& reaction : reactions) {
    tw << reaction.Content << "\t@" << reaction.User.Login << "\t" << base::formatDisplay(reaction.CreatedAt) << "\n";
  }
  // Comes after the last row, since aligned columns depend on the widest cell of all rows.
  tw.flush();
}

}  // namespace

CommandTable issueReactionCommands() {
  // The order follows the arguments: the number first, then the reaction name.
  const std::vector<cmd::ArgValidator> numberAndReaction = {numberArg("issue number"), checkReaction};
  return {
      group("issue", "reaction", "Manage issue reactions"),
      command("issue reaction", CommandDecl<NoOptions, std::vector<api::Reaction>>{
                                    .use = "list <number>",
                                    .shortText = "List reactions on an issue",
                                    .json = JsonRule::ServerAnswer,
                                    .args = cmd::Args::exactly(1),
                                    .validators = {numberArg("issue number")},
                                    .complete = completeIssues,
                                    .call = [](Context& ctx, const NoOptions&, const Args& args) -> std::optional<Call> {
                                      // No message, as renderReactions prints the result.
                                      return Call{api::listIssueReactions(ctx.repo(), args[0]), ""};
                                    },
                                    .render = renderReactions,
                                }),
      command("issue reaction",
              CommandDecl<NoOptions, api::Reaction>{
                  .use = "add <number> <emoji>",
                  .shortText = "Add a reaction to an issue",
                  .json = JsonRule::ServerAnswer,
                  .args = cmd::Args::exactly(2),
                  .validators = numberAndReaction,
                  .complete = completeIssueReactionAddArgs,
                  .call = [](Context& ctx, const NoOptions&, const Args& args) -> std::optional<Call> {
                    return Call{api::addIssueReaction(ctx.repo(), args[0], args[1]), ""};
                  },
                  .render = [](Context& ctx, const api::Reaction& added, const NoOptions&, const Args& args) {
                    // Name and login are taken from the server's answer, while the issue number is
                    // the one typed.
                    ctx.out() << "Added reaction " << added.Content << " to issue #" << args[0] << " by @"
                              << added.User.Login << "\n";
                  },
              }),
      command("issue reaction", CommandDecl<>{
                                    .use = "remove <number> <emoji>",
                                    .shortText = "Remove a reaction from an issue",
                                    .json = JsonRule::ServerAnswer,
                                    .args = cmd::Args::exactly(2),
                                    .validators = numberAndReaction,
                                    .complete = completeIssueReactionRemoveArgs,
                                    .call = [](Context& ctx, const NoOptions&, const Args& args) -> std::optional<Call> {
                                      // The message repeats the typed name, which checkReaction
                                      // requires to be one of the known names.
                                      return Call{api::removeIssueReaction(ctx.repo(), args[0], args[1]),
                                                  "Removed reaction " + args[1] + " from issue #" + args[0]};
                                    },
                                }),
  };
}

}  // namespace vorl::cli
