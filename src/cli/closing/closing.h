#pragma once
// Closing an issue or pull request (an optional closing comment first, then the state change)
// and reopening it.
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

/// The request that sets the state ("open" or "closed") of issue or pull request `number`.
api::Request stateChange(const api::RepoRef& repo, EditRequest edit, const std::string& number, std::string_view state);

/// The state of issue or pull request `number` as reopening sees it: "open", "closed" or
/// "merged".
using StateRead = std::string (*)(api::Client&, const api::RepoRef&, const std::string& number);

/// Reopens the issues or pull requests (`what`) `numbers` in turn, each checked to be a number
/// before the first is sent. Each is read first: an open one is only said to be so ("issue #1
/// is already open"), a merged one is an error; the others are reopened, printing
/// "Reopened <kind> #<number>". A failure stops (the ones before it stay reopened), a 404
/// naming the number.
void reopenEach(Context& ctx, EditRequest edit, StateRead read, const std::string& kind, const std::string& what,
                const Args& numbers);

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
                       return Call{stateChange(ctx.repo(), edit, args[0], "closed"), ""};
                     },
                     .render = [kind](Context& ctx, const Record& closed, const CloseOptions&, const Args&) {
                       ctx.out() << "Closed " << kind << " #" << closed.Number << ": " << closed.Title << "\n";
                     },
                 };
}

/// The declaration of "reopen <number>...": reopenEach.
CommandDecl<> reopenDecl(std::string shortText, std::string kind, std::string what, EditRequest edit,
                         StateRead read, Completer complete);

}  // namespace vorl::cli
