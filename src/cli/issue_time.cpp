/*
 * Records, lists and deletes tracked time on issues. The run functions turn positional arguments
 * into API requests and pass them to shared helpers that send them and show the result, so they
 * index the arguments directly and rely on the counts set at registration. Deleting asks for
 * confirmation before a request is made.
 */
#include <string>

#include "api/tracking.h"
#include "base/duration.h"
#include "base/tabwriter.h"
#include "base/timefmt.h"
#include "cli/completion.h"
#include "cli/confirm.h"
#include "cli/group.h"
#include "cli/root.h"
#include "cli/validators.h"

namespace vorl::cli {
namespace {

struct TimeDeleteOptions {
  bool yes = false;
};

void issueTimeAddRun(Context& ctx, const Args& args) {
  api::Client& client = ctx.client();
  const std::string& number = args[0];
  // Converts the duration text to whole seconds, the unit that the request carries and the message
  // below reports.
  const int64_t seconds = base::parseDuration(args[1]);
  fetchAndShow<api::TrackedTime>(ctx, api::addTrackedTime(client, number, seconds), [&](const api::TrackedTime& added) {
    ctx.out() << "Added " << added.Time << " seconds of tracked time to issue #" << number << "\n";
  });
}

void issueTimeListRun(Context& ctx, const Args& args) {
  api::Client& client = ctx.client();
  // The number is optional: with it the entries of that issue are listed, without it the user's
  // own. The flag also guards both reads of args[0], which does not exist when the list is empty.
  const bool forIssue = !args.empty();
  const api::Request request = forIssue ? api::listIssueTrackedTimes(client, args[0]) : api::listMyTrackedTimes();
  fetchAndShow<std::vector<api::TrackedTime>>(ctx, request, [&](const std::vector<api::TrackedTime>& entries) {
    if (entries.empty()) {
      ctx.err() << (forIssue ? "No tracked time entries for issue #" + args[0] + ".\n" : "No tracked time entries.\n");
      return;
    }
    base::TabWriter tw(ctx.out());
    for (const auto& entry : entries) {
      tw << std::to_string(entry.ID) << "\t#" << std::to_string(entry.IssueNumber()) << "\t" << entry.UserName << "\t"
         << std::to_string(entry.Time) << "s\t" << base::formatDisplay(entry.Created) << "\n";
    }
    tw.flush();
  });
}

void issueTimeDeleteRun(Context& ctx, const TimeDeleteOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  const std::string& number = args[0];
  const std::string& id = args[1];
  // Without --yes only an answer starting with the word "yes" or "y" goes on. Another answer
  // returns before the delete request is built, so nothing is sent.
  if (!o.yes) {
    const std::string answer =
        askLine(ctx.out(), ctx.in(), "Delete tracked time entry #" + id + " from issue #" + number + "? (yes/no): ");
    if (!firstWordIn(answer, {"yes", "y"})) {
      ctx.err() << "Cancelled.\n";
      return;
    }
  }
  sendAndReport(ctx, api::deleteTrackedTime(client, number, id),
                "Deleted tracked time entry #" + id + " from issue #" + number + "\n");
}

}  // namespace

void addIssueTimeCommands(cmd::Command& root, const Session& session) {
  auto& group =
      childCommand(root, "issue").addCommand(std::make_unique<cmd::Command>("time", "Manage issue time tracking"));

  takesIssueNumber(
      addCommand(group, session, "add <number> <duration>", "Add tracked time to an issue", issueTimeAddRun), session,
      cmd::Args::exactly(2));

  // At most one argument, matching the empty check in issueTimeListRun.
  takesIssueNumber(addCommand(group, session, "list [<number>]", "List tracked time entries", issueTimeListRun),
                   session, cmd::Args::atMost(1));

  auto& del = addCommand<TimeDeleteOptions>(group, session, "delete <number> <time-id>", "Delete a tracked time entry",
                                            issueTimeDeleteRun, [](cmd::Command& c, TimeDeleteOptions& o) {
                                              c.flags().boolVar(&o.yes, "yes", 'y', false, "skip confirmation");
                                            });
  // Exactly two, because issueTimeDeleteRun reads args[0] and args[1] unchecked.
  del.args = cmd::Args::exactly(2);
  // The validators stand in argument order: issue number first, then entry id. Both values go into
  // the request as text, so this is where they are held to being numbers.
  del.argValidators = {numberArg("issue number"), numberArg("time entry id")};
  del.validArgsFunction = completeTimeArgs(session);
}

}  // namespace vorl::cli
