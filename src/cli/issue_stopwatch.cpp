/*
 * Starts, stops, cancels and lists issue stopwatches from the command line. Each run function
 * builds an API request and reports the outcome in one line or, for the listing, in a table.
 * Starting sends its request by hand because one status needs its own message, while the rest
 * leave sending and reporting to shared helpers. Registration hangs the commands in a group below
 * `issue`.
 */
#include <string>

#include "api/tracking.h"
#include "base/duration.h"
#include "base/tabwriter.h"
#include "cli/completion.h"
#include "cli/group.h"
#include "cli/root.h"
#include "cli/validators.h"

namespace vorl::cli {
namespace {

void issueStopwatchStartRun(Context& ctx, const Args& args) {
  api::Client& client = ctx.client();
  const std::string& number = args[0];
  // The raw response is kept so that its status can be examined first. The conflict test has to
  // stay ahead of the JSON branch, or JSON mode would print the server's answer instead.
  const api::HttpResponse response = client.Send(api::startStopwatch(client, number));
  // The server's "already exists" conflict, answered in our words in both output modes.
  if (response.status == 409) {
    throw base::Error("stopwatch already running on issue #" + number + "; stop it first with 'vorl issue stopwatch stop " +
                      number + "'");
  }
  if (ctx.json()) return ctx.printJSON(response);
  api::Result<api::Stopwatch>(response);
  ctx.out() << "Started stopwatch for issue #" << number << "\n";
}

void issueStopwatchStopRun(Context& ctx, const Args& args) {
  const std::string& number = args[0];
  fetchAndShow<api::Stopwatch>(ctx, api::stopStopwatch(ctx.client(), number), [&](const api::Stopwatch&) {
    ctx.out() << "Stopped stopwatch for issue #" << number << "\n";
  });
}

void issueStopwatchCancelRun(Context& ctx, const Args& args) {
  const std::string& number = args[0];
  sendAndReport(ctx, api::cancelStopwatch(ctx.client(), number), "Cancelled stopwatch for issue #" + number + "\n");
}

/// Who or where the stopwatch runs: the repository that current servers name, else the user
/// of the older record.
std::string stopwatchOwner(const api::Stopwatch& watch) {
  // Owner "ann" and repository "site" give "ann/site"; the login is used only when both fields are
  // empty.
  if (!watch.RepoOwnerName.empty() || !watch.RepoName.empty()) return watch.RepoOwnerName + "/" + watch.RepoName;
  return watch.User.Login;
}

void issueStopwatchListRun(Context& ctx) {
  fetchAndShow<std::vector<api::Stopwatch>>(ctx, api::listStopwatches(), [&](const std::vector<api::Stopwatch>& watches) {
    if (watches.empty()) {
      // The notice goes to the error stream, so piped output stays empty.
      ctx.err() << "No active stopwatches.\n";
      return;
    }
    const Palette palette = ctx.palette();
    base::TabWriter tw(ctx.out());
    for (const auto& watch : watches) {
      tw << "#" << std::to_string(watch.IssueNumber()) << "\t" << palette.colorString(stopwatchOwner(watch), kAuthorColor)
         << "\t" << base::formatDuration(watch.ElapsedSeconds()) << "\n";
    }
    // Alignment depends on the widest cell of a column, so the flush waits for the last row.
    tw.flush();
  });
}

}  // namespace

void addIssueStopwatchCommands(cmd::Command& root, const Session& session) {
  auto& group = childCommand(root, "issue").addCommand(
      std::make_unique<cmd::Command>("stopwatch", "Manage issue stopwatches"));
  // These three share one handler signature and one issue number argument, so a row here is enough
  // to register a command. The listing takes no arguments and is added separately.
  const struct {
    const char* use;
    const char* shortText;
    void (*run)(Context&, const Args&);
  } perIssue[] = {
      {"start <number>", "Start a stopwatch for an issue", issueStopwatchStartRun},
      {"stop <number>", "Stop the stopwatch for an issue", issueStopwatchStopRun},
      {"cancel <number>", "Cancel the stopwatch for an issue", issueStopwatchCancelRun},
  };
  for (const auto& c : perIssue) {
    takesIssueNumber(addCommand(group, session, c.use, c.shortText, c.run), session);
  }
  addCommand(group, session, "list", "List active stopwatches", issueStopwatchListRun);
}

}  // namespace vorl::cli
