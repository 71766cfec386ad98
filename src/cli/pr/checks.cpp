// The checks of a pull request: the latest commit status of each context on its head, once or
// until nothing is pending, with the exit status scripts test.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "api/pulls.h"
#include "api/statuses.h"
#include "base/display_width.h"
#include "base/error.h"
#include "base/quote.h"
#include "base/tabwriter.h"
#include "cli/checks/checks.h"
#include "cli/completion/completion.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "cli/core/validators.h"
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

/// The interval in whole milliseconds, rounded up (so that a tiny one is still a pause) and
/// held below a year. Rounded by hand: std::ceil alone would link the maths library into every run.
std::chrono::milliseconds intervalMilliseconds(const std::string& text) {
  const double ms = std::min(intervalSeconds(text) * 1000, 365 * 86400e3);
  auto whole = static_cast<int64_t>(ms);
  if (static_cast<double>(whole) < ms) ++whole;
  return std::chrono::milliseconds(whole);
}

/// The pull request `args` names, else the open one whose head is the current branch.
api::PullRequest checkedPull(Context& ctx, const Args& args) {
  api::Client& client = ctx.client();
  if (!args.empty()) return api::fetch<api::PullRequest>(client, api::getPull(ctx.repo(), args[0]));
  const std::string branch = repo::currentBranch(ctx.dir());
  for (const auto& pull : api::fetch<std::vector<api::PullRequest>>(client, api::listPulls(ctx.repo(), "open", 50, 1))) {
    if (pull.Head.Ref == branch) return pull;
  }
  throw base::Error("no open pull request for branch " + branch);
}

constexpr std::size_t kPadding = 2;  // the column writer's, between cells

/// How wide the cut columns of the checks table may be; unlimited by default.
struct ChecksLayout {
  std::size_t context = std::string::npos;
  std::size_t description = std::string::npos;
  bool address = true;
};

/// The table on a terminal `columns` wide: the context cut first, to a third of the width at
/// most, then the address column left out when the descriptions do not fit whole beside it,
/// and the descriptions given what is left. 0 columns (not a terminal): every cell whole.
ChecksLayout checksLayout(const std::vector<api::CommitStatus>& statuses, std::size_t columns) {
  ChecksLayout layout;
  if (columns == 0) return layout;
  std::size_t context = 0, description = 0, address = 0;
  for (const auto& s : statuses) {
    context = std::max(context, base::displayWidth(s.Context));
    description = std::max(description, base::displayWidth(s.Description));
    address = std::max(address, base::displayWidth(s.TargetURL));
  }
  layout.context = std::min(context, columns / 3);
  const std::size_t used = 1 + kPadding + layout.context + kPadding;  // the symbol, the context
  const std::size_t room = columns > used ? columns - used : 0;
  layout.address = address > 0 && description + kPadding + address <= room;
  layout.description = layout.address ? room - kPadding - address : room;
  return layout;
}

/// Writes one reading: a row per context and the summary, fitted to `columns` (0: whole).
void writeChecks(std::ostream& out, const Palette& palette, const api::CombinedStatus& combined,
                 const CheckCounts& counts, std::size_t columns) {
  const ChecksLayout layout = checksLayout(combined.Statuses, columns);
  base::TabWriter tw(out);
  for (const auto& s : combined.Statuses) {
    tw << coloredCheckSymbol(palette, s.Status) << "\t" << base::fitWidth(s.Context, layout.context) << "\t"
       << base::fitWidth(s.Description, layout.description);
    if (layout.address) tw << "\t" << s.TargetURL;
    tw << "\n";
  }
  tw << checksSummary(counts) << "\n";
  tw.flush();
}

std::optional<Call> prChecksCall(Context& ctx, const ChecksOptions& o, const Args& args) {
  const auto interval = intervalMilliseconds(o.interval);
  const api::PullRequest pull = checkedPull(ctx, args);
  Call call{.request = api::getCombinedStatus(ctx.repo(), pull.Head.SHA)};
  if (o.watch) {
    // Read again while a check is pending.
    call.again = [interval](const api::HttpResponse& response) -> std::optional<std::chrono::milliseconds> {
      const auto combined = api::Result<api::CombinedStatus>(response);
      if (countChecks(combined.Statuses).pending > 0) return interval;
      return std::nullopt;
    };
  }
  return call;
}

void renderChecks(Context& ctx, const api::CombinedStatus& combined, const ChecksOptions&, const Args& args) {
  if (combined.Statuses.empty()) {
    ctx.err() << "No checks reported on " << (args.empty() ? "the pull request of this branch" : "pull request #" + args[0])
              << ".\n";
    return;
  }
  const int columns = base::terminalColumns(STDOUT_FILENO);
  writeChecks(ctx.out(), ctx.palette(), combined, countChecks(combined.Statuses),
              columns > 0 ? static_cast<std::size_t>(columns) : 0);
}

/// 1 for a failing check, 8 for a pending one, once the last reading was shown.
void checksStatus(Context&, const api::CombinedStatus& combined, const ChecksOptions&, const Args&) {
  if (const int status = checksExitStatus(countChecks(combined.Statuses)); status != 0) throw cmd::ExitStatus(status);
}

}  // namespace

CommandTable prChecksCommands() {
  return {
      command("pr", CommandDecl<ChecksOptions, api::CombinedStatus>{
                        .use = "checks [<number>]",
                        .shortText = "Show the CI checks of a pull request (exit 1 failing, 8 pending)",
                        .json = JsonRule::ServerAnswer,
                        .args = cmd::Args::atMost(1),
                        .validators = {numberArg("pull request number")},
                        .complete = completeOpenPRs,
                        .flags =
                            [](cmd::Command& c, ChecksOptions& o) {
                              c.flags().boolVar(&o.watch, "watch", 'w', false, "read again until no check is pending");
                              c.flags().stringVar(&o.interval, "interval", 'i', "10", "`seconds` between reads with --watch");
                            },
                        .call = prChecksCall,
                        .render = renderChecks,
                        .after = checksStatus,
                        .notFound = argumentNotFound("pull request #"),
                    }),
  };
}

}  // namespace vorl::cli
