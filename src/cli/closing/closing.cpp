/*
 * Carries out the steps around closing and reopening an issue or pull request. For a close,
 * closeDecl's call step runs postClosingComment first and hands back the stateChange request, so
 * an exception from the comment ends the command before that request exists. A reopen goes through
 * reopenEach, which reads each state before changing it. Both kinds share this code through the
 * EditRequest and StateRead function pointers their callers pass in.
 */
#include "cli/closing/closing.h"

#include "api/comments.h"
#include "base/error.h"
#include "cli/core/output.h"

namespace vorl::cli {

void defineCloseFlags(cmd::Command& command, CloseOptions& options) {
  command.flags().stringVar(&options.body, "body", 'b', "", "closing comment `text`");
  command.flags().boolVar(&options.noEdit, "no-edit", 0, false, "skip editor, close without comment");
}

Terminals runTerminals() { return Terminals{isTerminal(), isStdoutTerminal()}; }

void postClosingComment(Context& ctx, const CloseOptions& options, const std::string& number) {
  api::Client& client = ctx.client();
  const Terminals terminals = runTerminals();
  // A missing token is told before the comment is written, not after.
  if (opensEditor(options.body, options.noEdit, terminals)) client.awaitToken();
  // The same Terminals value decides the token check above and the source of the comment here, so
  // the two can't disagree.
  const std::string comment = resolveBody(options.body, options.noEdit, "vorl-close-", ctx.in(), terminals);
  // An empty comment is no failure: nothing is posted and the close goes ahead.
  if (comment.empty()) return;
  api::fetch<api::Comment>(client, api::createComment(ctx.repo(), number, comment));
}

api::Request stateChange(const api::RepoRef& repo, EditRequest edit, const std::string& number, std::string_view state) {
  return edit(repo, number, {{"state", std::string(state)}});
}

void reopenEach(Context& ctx, EditRequest edit, StateRead read, const std::string& kind, const std::string& what,
                const Args& numbers) {
  // The whole list is checked before a client is fetched, so `reopen 3 x` fails on x with 3
  // untouched.
  for (const std::string& number : numbers) checkedNumber(number, what + " number");
  api::Client& client = ctx.client();
  for (const std::string& number : numbers) {
    const NotFound notFound = argumentNotFound(what + " #");
    std::string state;
    wordingNotFound(ctx, notFound, {number}, [&] { state = read(client, ctx.repo(), number); });
    if (state == "open") {
      ctx.err() << what << " #" << number << " is already open\n" << std::flush;
      continue;
    }
    // The server would reopen it as a pull request that can never be merged again.
    if (state == "merged") throw base::Error(what + " #" + number + " is merged");
    wordingNotFound(ctx, notFound, {number}, [&] {
      api::checkedBody(client.send(stateChange(ctx.repo(), edit, number, "open")));
    });
    // Flushed per number, so the successes are already shown if a later number throws.
    ctx.out() << "Reopened " << kind << " #" << number << "\n" << std::flush;
  }
}

CommandDecl<> reopenDecl(std::string shortText, std::string kind, std::string what, EditRequest edit,
                         StateRead read, Completer complete) {
  return CommandDecl<>{
      .use = "reopen <number>...",
      .shortText = std::move(shortText),
      .json = JsonRule::None,
      .args = cmd::Args::atLeast(1),
      .complete = std::move(complete),
      .run = [edit, read, kind, what](Context& ctx, const NoOptions&, const Args& args) {
        // The lambda outlives reopenDecl, so it holds its own copies of `kind` and `what`.
        reopenEach(ctx, edit, read, kind, what, args);
      },
  };
}

}  // namespace vorl::cli
