// The checks of a pull request: the latest commit status of each context on its head, once or
// until nothing is pending, with the exit status scripts test.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "api/pulls.h"
#include "api/statuses.h"
#include "base/error.h"
#include "base/quote.h"
#include "base/tabwriter.h"
#include "cli/checks.h"
#include "cli/closing.h"
#include "cli/completion.h"
#include "cli/root.h"
#include "cli/runner.h"
#include "cli/validators.h"
#include "repo/repo.h"

namespace vorl::cli {
namespace {

struct ChecksOptions {
  bool watch = false;
  std::string interval = "10";
};

/// The seconds of --interval: a number above 0 (fractions allowed).
double intervalSeconds(const std::string& text) {
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(seconds) || seconds <= 0) {
    throw base::Error("invalid interval " + base::quote(text) + ": must be a number of seconds above 0");
  }
  return seconds;
}

/// The pull request `args` names, else the open one whose head is the current branch.
api::PullRequest checkedPull(Context& ctx, const Args& args) {
  api::Client& client = ctx.client();
  if (!args.empty()) return api::fetch<api::PullRequest>(client, api::getPull(client, args[0]));
  const std::string branch = repo::CurrentBranch(ctx.dir());
  for (const auto& pull : api::fetch<std::vector<api::PullRequest>>(client, api::listPulls(client, "open", 50, 1))) {
    if (pull.Head.Ref == branch) return pull;
  }
  throw base::Error("no open pull request for branch " + branch);
}

/// Writes one reading: a row per context and the summary; returns the lines written.
int writeChecks(std::ostream& out, const api::CombinedStatus& combined, const CheckCounts& counts) {
  base::TabWriter tw(out);
  for (const auto& s : combined.Statuses) {
    tw << checkSymbol(s.Status) << "\t" << s.Context << "\t" << s.Description << "\t" << s.TargetURL << "\n";
  }
  tw << checksSummary(counts) << "\n";
  tw.flush();
  return static_cast<int>(combined.Statuses.size()) + 1;
}

void prChecks(Context& ctx, const ChecksOptions& o, const Args& args) {
  const double seconds = intervalSeconds(o.interval);
  const api::PullRequest pull = checkedPull(ctx, args);
  api::Client& client = ctx.client();
  const api::Request read = api::getCombinedStatus(client, pull.Head.SHA);
  const bool redraw = runTerminals().stdoutIsTerminal && !ctx.json();
  int shown = 0;  // lines of the last reading on the terminal
  for (bool first = true;; first = false) {
    const api::HttpResponse response = client.Send(read);
    const auto combined = api::Result<api::CombinedStatus>(response);
    const CheckCounts counts = countChecks(combined.Statuses);
    const bool again = o.watch && counts.pending > 0;
    if (ctx.json()) {
      if (!again) ctx.printAnswer(read, response);
    } else if (combined.Statuses.empty()) {
      ctx.err() << "No checks reported on pull request #" << pull.Number << ".\n";
    } else {
      if (redraw && shown > 0) {
        // Our own cursor movement (up to the last reading's first line, erase below), which
        // the text stream would show in caret notation.
        ctx.out().flush();
        ctx.rawOut() << "\x1b[" << shown << "F\x1b[J" << std::flush;
      } else if (!first) {
        ctx.out() << "\n";
      }
      shown = writeChecks(ctx.out(), combined, counts);
      ctx.out().flush();
    }
    if (!again) {
      if (const int status = checksExitStatus(counts); status != 0) throw cmd::ExitStatus(status);
      return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
}

}  // namespace

CommandTable prChecksCommands() {
  return {
      command("pr", CommandSpec<ChecksOptions>{
                        .use = "checks [<number>]",
                        .shortText = "Show the CI checks of a pull request (exit 1 failing, 8 pending)",
                        .json = JsonRule::ServerAnswer,
                        .args = cmd::Args::atMost(1),
                        .validators = {numberArg("pull request number")},
                        .complete = completeOpenPRs,
                        .flags =
                            [](cmd::Command& c, ChecksOptions& o) {
                              c.flags().boolVar(&o.watch, "watch", 'w', false, "read again until no check is pending");
                              c.flags().stringVar(&o.interval, "interval", 'i', "10", "seconds between reads with --watch");
                            },
                        .run = prChecks,
                    }),
  };
}

}  // namespace vorl::cli
