#include "cli/closing/closing.h"

#include "api/comments.h"
#include "cli/core/output.h"

namespace vorl::cli {

void defineCloseFlags(cmd::Command& command, CloseOptions& options) {
  command.flags().stringVar(&options.body, "body", 'b', "", "closing comment");
  command.flags().boolVar(&options.noEdit, "no-edit", 0, false, "skip editor, close without comment");
}

Terminals runTerminals() { return Terminals{isTerminal(), isStdoutTerminal()}; }

void postClosingComment(Context& ctx, const CloseOptions& options, const std::string& number) {
  api::Client& client = ctx.client();
  const Terminals terminals = runTerminals();
  // A missing token is told before the comment is written, not after.
  if (opensEditor(options.body, options.noEdit, terminals)) client.AwaitToken();
  const std::string comment = resolveBody(options.body, options.noEdit, "vorl-close-", ctx.in(), terminals);
  if (comment.empty()) return;
  api::fetch<api::Comment>(client, api::createComment(ctx.repo(), number, comment));
}

}  // namespace vorl::cli
