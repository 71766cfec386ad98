#pragma once
// Closing an issue or pull request: an optional closing comment first, then the state change.
#include <string>
#include <string_view>

#include "api/client.h"
#include "cli/core/context.h"
#include "cli/editor/editor.h"
#include "cli/core/runner.h"
#include "cli/core/validators.h"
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
using EditRequest = api::Request (*)(const api::RepoRef&, std::string_view, const nlohmann::json&);

/// The declaration of "close <number>": the closing comment first, then
/// {"state": "closed"} sent with `edit`; the answer, decoded as Record, gives
/// "Closed <kind> #<number>: <title>".
template <typename Record>
CommandDecl<CloseOptions, Record> closeDecl(std::string shortText, std::string kind, std::string numberName,
                                           EditRequest edit, Completer complete) {
  return CommandDecl<CloseOptions, Record>{
                     .use = "close <number>",
                     .shortText = std::move(shortText),
                     .json = JsonRule::None,
                     .args = cmd::Args::exactly(1),
                     .validators = {numberArg(std::move(numberName))},
                     .complete = std::move(complete),
                     .flags = defineCloseFlags,
                     .call = [edit](Context& ctx, const CloseOptions& o, const Args& args) -> std::optional<Call> {
                       postClosingComment(ctx, o, args[0]);
                       return Call{edit(ctx.repo(), args[0], {{"state", "closed"}}), ""};
                     },
                     .render = [kind](Context& ctx, const Record& closed, const CloseOptions&, const Args&) {
                       ctx.out() << "Closed " << kind << " #" << closed.Number << ": " << closed.Title << "\n";
                     },
                 };
}

}  // namespace vorl::cli
