// Pinned issues: listing them, pinning and unpinning one.
#include "api/issues.h"
#include "cli/changes.h"
#include "cli/completion.h"
#include "cli/group.h"
#include "cli/issue_rows.h"
#include "cli/runner.h"
#include "cli/subcommands.h"
#include "cli/validators.h"

namespace vorl::cli {
namespace {

// Lists in the shared issue row format. An empty list gives a notice on the error stream, so
// standard output carries rows only.
void issuePinnedRun(Context& ctx) {
  api::Client& client = ctx.client();
  fetchAndShow<std::vector<api::Issue>>(ctx, api::listPinnedIssues(client), [&](const auto& issues) {
    if (issues.empty()) {
      ctx.err() << "No pinned issues.\n";
      return;
    }
    writeIssueRows(ctx.out(), ctx.palette(), client, issues);
  });
}

// Handles the response itself, because the answer may or may not have a body to decode.
void issuePinRun(Context& ctx, const Args& args) {
  api::Client& client = ctx.client();
  sendChange(ctx, api::pinIssue(client, args[0]), [&](const api::HttpResponse& response) {
    // The server answers 204 without a body; an answer that carries the issue adds its title.
    std::string line = "Pinned issue #" + args[0];
    // The emptiness test must come before decoding, since an empty body holds no issue to parse.
    // Issue 7 prints as "Pinned issue #7", or as "Pinned issue #7: Crash" when the answer carries
    // that title.
    if (!api::checkedBody(response).empty()) line += ": " + api::Result<api::Issue>(response).Title;
    ctx.out() << line << "\n";
  });
}

// Needs nothing from the answer's content, so a fixed message is enough.
void issueUnpinRun(Context& ctx, const Args& args) {
  api::Client& client = ctx.client();
  sendStatusChange(ctx, api::unpinIssue(client, args[0]), "Unpinned issue #" + args[0]);
}

}  // namespace

// Only pin and unpin get the issue-number rules; pinned covers the repository and takes no number.
void addIssuePinCommands(cmd::Command& issue, const Session& session) {
  addCommand(issue, session, "pinned", "List pinned issues", issuePinnedRun);

  takesIssueNumber(addCommand(issue, session, "pin <number>", "Pin an issue", issuePinRun), session);

  takesIssueNumber(addCommand(issue, session, "unpin <number>", "Unpin an issue", issueUnpinRun), session);
}

}  // namespace vorl::cli
