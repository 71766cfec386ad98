#pragma once
// Closing an issue or pull request: an optional closing comment first, then the state change.
#include <string>
#include <string_view>

#include "api/client.h"
#include "cli/context.h"
#include "cli/editor.h"
#include "cli/runner.h"
#include "cli/validators.h"
#include "cmd/command.h"

namespace vorl::cli {

/// The flags of `issue close` and `pr close`.
struct CloseOptions {
  std::string body;
  bool noEdit = false;
};

/// Binds --body/-b and --no-edit.
void defineCloseFlags(cmd::Command& command, CloseOptions& options);

/// Whether this run's standard input and output are terminals.
Terminals runTerminals();

/// The closing comment from --body, piped standard input or the editor; posted to `number`'s
/// comments when non-empty. Its failure leaves the issue or pull request as it was.
void postClosingComment(Context& ctx, const CloseOptions& options, const std::string& number);

/// The PATCH of an issue or pull request by number.
using EditRequest = api::Request (*)(const api::Client&, std::string_view, const nlohmann::json&);

/// Adds "close <number>" under `parent`: the closing comment first, then {"state": "closed"}
/// sent with `edit`; the answer, decoded as Record, gives "Closed <kind> #<number>: <title>".
template <typename Record>
cmd::Command& addCloseCommand(cmd::Command& parent, const Session& session, std::string shortText,
                              std::string kind, std::string numberName, EditRequest edit) {
  auto run = [kind, edit](Context& ctx, const CloseOptions& o, const Args& args) {
    api::Client& client = ctx.client();
    postClosingComment(ctx, o, args[0]);
    const auto closed = api::fetch<Record>(client, edit(client, args[0], {{"state", "closed"}}));
    ctx.out() << "Closed " << kind << " #" << closed.Number << ": " << closed.Title << "\n";
  };
  auto& close = addCommand<CloseOptions>(parent, session, "close <number>", std::move(shortText), run,
                                         defineCloseFlags);
  close.args = cmd::Args::exactly(1);
  close.argValidators = {numberArg(std::move(numberName))};
  return close;
}

}  // namespace vorl::cli
