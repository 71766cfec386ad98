// Setting and clearing an issue's deadline.
#include "api/issues.h"
#include "base/error.h"
#include "base/integer.h"
#include "cli/completion/completion.h"
#include "cli/browser/show_group.h"
#include "cli/core/runner.h"
#include "cli/core/families.h"
#include "cli/core/validators.h"

namespace vorl::cli {
namespace {

// Only the flag lives here; the date is a positional argument and reaches issueDeadlineCall
// through args.
struct DeadlineOptions {
  bool clear = false;
};

constexpr const char* kDeadlineHelp =
    "Set or clear an issue deadline: a date (2026-12-31) or a time (2026-12-31T15:30:00Z).";

std::optional<Call> issueDeadlineCall(Context& ctx, const DeadlineOptions& o, const Args& args) {
  // Parsing and printing again gives one plain form for the request and the message: "007" becomes
  // "7".
  const std::string number = std::to_string(base::parseDigits(args[0]).value);
  // Decided before the date is looked at, so `deadline 12 --clear` needs no second argument. An
  // unset deadline in the request is what stands for clearing.
  if (o.clear) {
    return Call{api::setIssueDeadline(ctx.repo(), number, std::nullopt), "Cleared deadline for issue #" + number};
  }
  // The command accepts a single argument for the sake of --clear, so a missing date has to be
  // caught here, before args[1] is read.
  if (args.size() < 2) throw base::Error("specify a deadline date or use --clear to clear it");
  return Call{api::setIssueDeadline(ctx.repo(), number, args[1]),
              "Set deadline for issue #" + number + " to " + args[1]};
}

}  // namespace

// At least one argument is required, the issue number; whether a date must follow depends on
// --clear, which a plain argument count cannot express. With no render, the text in the Call is
// the success message.
CommandTable issueDeadlineCommands() {
  return {command("issue", CommandDecl<DeadlineOptions>{
                               .use = "deadline <number> [<due-date>]",
                               .shortText = "Manage issue deadline",
                               .json = JsonRule::None,
                               .args = cmd::Args::atLeast(1),
                               .validators = {numberArg("issue number")},
                               .complete = completeIssues,
                               .flags =
                                   [](cmd::Command& c, DeadlineOptions& o) {
                                     c.flags().boolVar(&o.clear, "clear", 0, false, "clear the deadline");
                                   },
                               .call = issueDeadlineCall,
                               .longText = kDeadlineHelp,
                           })};
}

}  // namespace vorl::cli
