// Setting and clearing an issue's deadline.
#include "api/issues.h"
#include "base/error.h"
#include "base/integer.h"
#include "cli/completion.h"
#include "cli/group.h"
#include "cli/runner.h"
#include "cli/subcommands.h"
#include "cli/validators.h"

namespace vorl::cli {
namespace {

// When set, it wins over a date on the command line, which is then not read.
struct DeadlineOptions {
  bool clear = false;
};

constexpr const char* kDeadlineHelp =
    "Set or clear an issue deadline.\n"
    "\n"
    "Examples:\n"
    "  vorl issue deadline 42 2026-12-31       # Set deadline\n"
    "  vorl issue deadline 42 2026-12-31T15:30:00Z  # RFC3339 format\n"
    "  vorl issue deadline 42 --clear          # Clear deadline";

void issueDeadlineRun(Context& ctx, const DeadlineOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  const int64_t number = base::parseDigits(args[0]).value;
  // An absent value is how the request is told to clear the deadline, so it stays empty under
  // --clear.
  std::optional<std::string> date;
  if (!o.clear) {
    // The argument rule lets a lone issue number through for the sake of --clear, so the missing
    // date has to be caught here, before the second argument is read.
    if (args.size() < 2) throw base::Error("specify a deadline date or use --clear to clear it");
    date = args[1];
  }
  // Building the request refuses anything but a date or an RFC 3339 time, "none" included.
  api::checkedBody(client.Send(api::setIssueDeadline(client, std::to_string(number), date)));
  // Reached only after the answer was checked. The wording follows the value that was sent, so "42
  // 2026-12-31" reports that date and "42 --clear" reports a cleared deadline.
  if (date) {
    ctx.out() << "Set deadline for issue #" << number << " to " << *date << "\n";
  } else {
    ctx.out() << "Cleared deadline for issue #" << number << "\n";
  }
}

}  // namespace

void addIssueDeadlineCommand(cmd::Command& issue, const Session& session) {
  auto& deadline = addCommand<DeadlineOptions>(issue, session, "deadline <number> [<due-date>]",
                                               "Manage issue deadline", issueDeadlineRun,
                                               [](cmd::Command& c, DeadlineOptions& o) {
                                                 c.flags().boolVar(&o.clear, "clear", 0, false, "clear the deadline");
                                               });
  deadline.longText = kDeadlineHelp;
  // One argument must be enough, because --clear takes no date.
  takesIssueNumber(deadline, session, cmd::Args::atLeast(1));
}

}  // namespace vorl::cli
