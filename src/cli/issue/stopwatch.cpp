/*
 * Starts, stops, cancels and lists issue stopwatches through a table of command declarations. The
 * three commands on a single issue come from one builder, which pairs an API request function with
 * a done message and returns both as a Call. Starting also hooks in a look at the raw response, so
 * that a conflict gets its own error text. Listing has a renderer instead of a message: it turns
 * the decoded records into tab-aligned rows.
 */
#include <string>

#include "api/tracking.h"
#include "base/duration.h"
#include "base/tabwriter.h"
#include "cli/completion/completion.h"
#include "cli/browser/show_group.h"
#include "cli/core/families.h"
#include "cli/core/validators.h"

namespace vorl::cli {
namespace {

/// The server's "already exists" conflict, answered in our words in both output modes.
void refuseRunningStopwatch(const api::HttpResponse& response, const Args& args) {
  // Only a 409 is reworded here; with any other status the function returns without effect.
  if (response.status != 409) return;
  throw base::Error("stopwatch already running on issue #" + args[0] +
                    "; stop it first with 'vorl issue stopwatch stop " + args[0] + "'");
}

/// Who or where the stopwatch runs: the repository that current servers name, else the user
/// of the older record.
std::string stopwatchOwner(const api::Stopwatch& watch) {
  // One filled part is enough for the slash form, so both must be empty before the user's login is
  // used. Owner "ann" with repository "tool" gives "ann/tool".
  if (!watch.RepoOwnerName.empty() || !watch.RepoName.empty()) return watch.RepoOwnerName + "/" + watch.RepoName;
  return watch.User.Login;
}

void renderStopwatches(Context& ctx, const std::vector<api::Stopwatch>& watches, const NoOptions&, const Args&) {
  if (watches.empty()) {
    // The notice goes to the error stream, so standard output stays empty when there is nothing to
    // list.
    ctx.err() << "No active stopwatches.\n";
    return;
  }
  const Palette palette = ctx.palette();
  base::TabWriter tw(ctx.out());
  for (const auto& watch : watches) {
    tw << "#" << std::to_string(watch.issueNumber()) << "\t" << palette.colorString(stopwatchOwner(watch), kAuthorColor)
       << "\t" << base::formatDuration(watch.elapsedSeconds()) << "\n";
  }
  tw.flush();
}

/// A stopwatch command on one issue: `request` for it, then "<done> #<number>".
CommandDecl<NoOptions, api::Stopwatch> onIssue(std::string use, std::string shortText, api::Request (*request)(const api::RepoRef&, std::string_view),
                                 std::string done) {
  // The call lambda copies `request` and `done` because it runs after this function has returned
  // and its parameters are gone.
  return {.use = std::move(use),
          .shortText = std::move(shortText),
          .json = JsonRule::ServerAnswer,
          .args = cmd::Args::exactly(1),
          .validators = {numberArg("issue number")},
          .complete = completeIssues,
          .call = [request, done](Context& ctx, const NoOptions&, const Args& args) -> std::optional<Call> {
            // Index 0 exists because the declaration demands exactly one argument.
            return Call{request(ctx.repo(), args[0]), done + " #" + args[0]};
          }};
}

}  // namespace

CommandTable issueStopwatchCommands() {
  auto start = onIssue("start <number>", "Start a stopwatch for an issue", api::startStopwatch,
                       "Started stopwatch for issue");
  // Only start gets this hook, since its text about a running stopwatch would make no sense for
  // stop or cancel.
  start.inspect = refuseRunningStopwatch;
  auto stop = onIssue("stop <number>", "Stop the stopwatch for an issue", api::stopStopwatch,
                      "Stopped stopwatch for issue");
  auto cancel = onIssue("cancel <number>", "Cancel the stopwatch for an issue", api::cancelStopwatch,
                        "Cancelled stopwatch for issue");
  return {
      group("issue", "stopwatch", "Manage issue stopwatches"),
      command("issue stopwatch", std::move(start)),
      command("issue stopwatch", std::move(stop)),
      command("issue stopwatch", std::move(cancel)),
      command("issue stopwatch", CommandDecl<NoOptions, std::vector<api::Stopwatch>>{
                                     .use = "list",
                                     .shortText = "List active stopwatches",
                                     .json = JsonRule::ServerAnswer,
                                     .call = [](Context&, const NoOptions&, const Args&) -> std::optional<Call> {
                                       // Listing names no repository or issue, so the context goes
                                       // unused; the empty message leaves the printing to the
                                       // renderer.
                                       return Call{api::listStopwatches(), ""};
                                     },
                                     .render = renderStopwatches,
                                 }),
  };
}

}  // namespace vorl::cli
