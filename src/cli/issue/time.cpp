/*
 * Adds, lists and deletes tracked time entries, declared as a command table. Each command's call
 * turns checked arguments into an API request, and the output then comes either from a renderer or
 * from the message stored in the Call. Listing works in two scopes, chosen by whether an issue
 * number was given, and its call and its renderer must test that in the same way. Deleting asks
 * first unless told not to, and a refusal ends the command without any request.
 */
#include <string>

#include "api/tracking.h"
#include "base/duration.h"
#include "base/tabwriter.h"
#include "base/timefmt.h"
#include "cli/core/common_flags.h"
#include "cli/completion/completion.h"
#include "cli/ask/confirm.h"
#include "cli/browser/show_group.h"
#include "cli/core/families.h"
#include "cli/core/validators.h"

namespace vorl::cli {
namespace {

// False by default, so the deletion prompts unless the flag is given.
struct TimeDeleteOptions {
  bool yes = false;
};

// The argument count picks the scope: none lists the user's own entries, one lists those of that
// issue. The conditional evaluates just one branch, so the repository is looked up only when a
// number was given.
std::optional<Call> issueTimeListCall(Context& ctx, const NoOptions&, const Args& args) {
  return Call{args.empty() ? api::listMyTrackedTimes() : api::listIssueTrackedTimes(ctx.repo(), args[0]), ""};
}

// Takes the arguments again only to word the empty notice for the scope that was asked. Rows show
// the time as plain seconds, so an entry of 5400 prints as "5400s".
void renderTimes(Context& ctx, const std::vector<api::TrackedTime>& entries, const NoOptions&, const Args& args) {
  if (entries.empty()) {
    // Written to the error stream, so a script reading standard output sees no rows rather than a
    // sentence.
    ctx.err() << (args.empty() ? "No tracked time entries.\n" : "No tracked time entries for issue #" + args[0] + ".\n");
    return;
  }
  base::TabWriter tw(ctx.out());
  for (const auto& entry : entries) {
    tw << std::to_string(entry.ID) << "\t#" << std::to_string(entry.issueNumber()) << "\t" << entry.UserName << "\t"
       << std::to_string(entry.Time) << "s\t" << base::formatDisplay(entry.Created) << "\n";
  }
  tw.flush();
}

// Both arguments are numbers checked by the validators, in the order issue number, then entry id.
// The id alone is not enough for the request, which names the issue too.
std::optional<Call> issueTimeDeleteCall(Context& ctx, const TimeDeleteOptions& o, const Args& args) {
  const std::string& number = args[0];
  const std::string& id = args[1];
  if (!o.yes) {
    const std::string answer =
        askLine(ctx.out(), ctx.in(), "Delete tracked time entry #" + id + " from issue #" + number + "? (yes/no): ");
    // Whatever does not match yes or y counts as a refusal. Returning no Call is what keeps the
    // delete request from being built.
    if (!firstWordIn(answer, {"yes", "y"})) {
      ctx.err() << "Cancelled.\n";
      return std::nullopt;
    }
  }
  return Call{api::deleteTrackedTime(ctx.repo(), number, id),
              "Deleted tracked time entry #" + id + " from issue #" + number};
}

}  // namespace

CommandTable issueTimeCommands() {
  return {
      group("issue", "time", "Manage issue time tracking"),
      command("issue time",
              CommandDecl<NoOptions, api::TrackedTime>{
                  .use = "add <number> <duration>",
                  .shortText = "Add tracked time to an issue",
                  .json = JsonRule::ServerAnswer,
                  .args = cmd::Args::exactly(2),
                  .validators = {numberArg("issue number")},
                  .complete = completeIssues,
                  .call = [](Context& ctx, const NoOptions&, const Args& args) -> std::optional<Call> {
                    // The typed duration becomes seconds before the request is built, because the
                    // API function takes a number of seconds. The message stays empty since the
                    // renderer below prints the result.
                    const int64_t seconds = base::parseDuration(args[1]);
                    return Call{api::addTrackedTime(ctx.repo(), args[0], seconds), ""};
                  },
                  .render = [](Context& ctx, const api::TrackedTime& added, const NoOptions&, const Args& args) {
                    // The amount comes from the server's answer, not from the typed duration, so
                    // the line shows what was recorded.
                    ctx.out() << "Added " << added.Time << " seconds of tracked time to issue #" << args[0] << "\n";
                  },
              }),
      command("issue time", CommandDecl<NoOptions, std::vector<api::TrackedTime>>{
                                .use = "list [<number>]",
                                .shortText = "List tracked time entries",
                                .json = JsonRule::ServerAnswer,
                                .args = cmd::Args::atMost(1),
                                .validators = {numberArg("issue number")},
                                .complete = completeIssues,
                                .call = issueTimeListCall,
                                .render = renderTimes,
                            }),
      command("issue time", CommandDecl<TimeDeleteOptions>{
                                .use = "delete <number> <time-id>",
                                .shortText = "Delete a tracked time entry",
                                .json = JsonRule::ServerAnswer,
                                .args = cmd::Args::exactly(2),
                                .validators = {numberArg("issue number"), numberArg("time id")},
                                .complete = completeTimeArgs,
                                .flags =
                                    [](cmd::Command& c, TimeDeleteOptions& o) {
                                      // Binds the flag to the same field that the call reads
                                      // before prompting.
                                      defineYesFlag(c, o.yes);
                                    },
                                .call = issueTimeDeleteCall,
                            }),
  };
}

}  // namespace vorl::cli
