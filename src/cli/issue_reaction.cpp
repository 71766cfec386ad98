/*
 * Lists, adds and removes emoji reactions on an issue. Adding and removing first compare the emoji
 * with the known reaction names, so a wrong one is refused with the full list of choices before a
 * request is made. The results are printed from the decoded answer for list and add, and from the
 * command line for remove. Registration hangs the group under the existing issue command and gives
 * the two emoji commands the same argument rules.
 */
#include "cli/completion.h"
#include "cli/issue_reaction.h"

#include <algorithm>
#include <string>

#include "api/tracking.h"
#include "base/tabwriter.h"
#include "base/timefmt.h"
#include "cli/group.h"
#include "cli/root.h"
#include "cli/validators.h"

namespace vorl::cli {
namespace {

/// Throws "invalid emoji: ..." unless `name` is one of the reaction names.
void checkReaction(const std::string& name) {
  // The comparison is exact, so letter case and surrounding characters count.
  if (std::find(kReactionNames.begin(), kReactionNames.end(), name) != kReactionNames.end()) return;
  std::string valid;
  // The separator is added only once the text is non-empty, so names "a" and "b" join as "a, b"
  // with no leading comma.
  for (const auto reaction : kReactionNames) valid += (valid.empty() ? "" : ", ") + std::string(reaction);
  throw base::Error("invalid emoji: " + name + " (valid: " + valid + ")");
}

void issueReactionListRun(Context& ctx, const Args& args) {
  const std::string& number = args[0];
  fetchAndShow<std::vector<api::Reaction>>(
      ctx, api::listIssueReactions(ctx.client(), number), [&](const std::vector<api::Reaction>& reactions) {
        if (reactions.empty()) {
          // Returns before the table starts, so the header row is not printed without entries
          // beneath it.
          ctx.err() << "No reactions on issue #" << number << ".\n";
          return;
        }
        base::TabWriter tw(ctx.out());
        tw << "Emoji\tUser\tCreated\n";
        for (const auto& reaction : reactions) {
          tw << reaction.Content << "\t@" << reaction.User.Login << "\t" << base::formatDisplay(reaction.CreatedAt)
             << "\n";
        }
        tw.flush();
      });
}

void issueReactionAddRun(Context& ctx, const Args& args) {
  api::Client& client = ctx.client();
  const std::string& number = args[0];
  // Checked here because the argument validators cover only the issue number.
  checkReaction(args[1]);
  fetchAndShow<api::Reaction>(ctx, api::addIssueReaction(client, number, args[1]), [&](const api::Reaction& added) {
    // Emoji and login come from the server's answer, which is how the line can name the user.
    ctx.out() << "Added reaction " << added.Content << " to issue #" << number << " by @" << added.User.Login
              << "\n";
  });
}

void issueReactionRemoveRun(Context& ctx, const Args& args) {
  api::Client& client = ctx.client();
  const std::string& number = args[0];
  // The same check as for adding, so a misspelled name is reported as such instead of being sent.
  checkReaction(args[1]);
  sendAndReport(ctx, api::removeIssueReaction(client, number, args[1]),
                "Removed reaction " + args[1] + " from issue #" + number + "\n");
}

}  // namespace

void addIssueReactionCommands(cmd::Command& root, const Session& session) {
  auto& group = childCommand(root, "issue").addCommand(
      std::make_unique<cmd::Command>("reaction", "Manage issue reactions"));

  takesIssueNumber(addCommand(group, session, "list <number>", "List reactions on an issue", issueReactionListRun),
                   session);

  auto& add = addCommand(group, session, "add <number> <emoji>", "Add a reaction to an issue", issueReactionAddRun);
  auto& remove = addCommand(group, session, "remove <number> <emoji>", "Remove a reaction from an issue",
                            issueReactionRemoveRun);
  // Both commands take a number and an emoji, so they share these rules. The run functions rely on
  // the count when they read the second argument.
  for (cmd::Command* c : {&add, &remove}) {
    c->args = cmd::Args::exactly(2);
    c->argValidators = {numberArg("issue number")};
  }
  // Completion is set apart from the loop because add and remove use different functions.
  add.validArgsFunction = completeIssueReactionAddArgs(session);
  remove.validArgsFunction = completeIssueReactionRemoveArgs(session);
}

}  // namespace vorl::cli
