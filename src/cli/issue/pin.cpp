// Pinned issues: listing them, pinning and unpinning one.
#include "api/issues.h"
#include "cli/ask/changes.h"
#include "cli/completion/completion.h"
#include "cli/browser/show_group.h"
#include "cli/issue/rows.h"
#include "cli/core/runner.h"
#include "cli/core/families.h"
#include "cli/core/validators.h"

namespace vorl::cli {
namespace {

/// "Pinned issue #N": the server answers 204 without a body; an answer that carries the issue
/// adds its title.
void reportPinned(Context& ctx, const api::HttpResponse& answer, const NoOptions&, const Args& args) {
  // Starts from the number as typed, which is known even when the answer carries nothing.
  std::string line = "Pinned issue #" + args[0];
  // The body is tested first because an empty one holds no issue to parse. With a body the line
  // becomes, for example, "Pinned issue #12: Crash on start".
  if (!answer.body.empty()) line += ": " + api::Result<api::Issue>(answer).Title;
  ctx.out() << line << "\n";
}

}  // namespace

// The three commands report in different ways: pinned prints rows, pin builds its line from the
// raw response, and unpin has no render function and supplies its message together with the
// request.
CommandTable issuePinCommands() {
  return {
      command("issue", CommandDecl<NoOptions, std::vector<api::Issue>>{
                           .use = "pinned",
                           .shortText = "List pinned issues",
                           .json = JsonRule::ServerAnswer,
                           .call = [](Context& ctx, const NoOptions&, const Args&) -> std::optional<Call> {
                             // The message is empty because the render function below does the
                             // printing.
                             return Call{api::listPinnedIssues(ctx.repo()), ""};
                           },
                           .render =
                               [](Context& ctx, const std::vector<api::Issue>& issues, const NoOptions&, const Args&) {
                                 if (issues.empty()) {
                                   // Written to the error stream, so a script reading the output
                                   // sees no rows instead of a sentence.
                                   ctx.err() << "No pinned issues.\n";
                                   return;
                                 }
                                 // The same writer as the repository listing, so both show the
                                 // same columns; here the answer is a plain list of issues.
                                 writeIssueRows(ctx.out(), ctx.palette(), ctx.repo(), issues);
                               },
                       }),
      command("issue", CommandDecl<NoOptions, api::HttpResponse>{
                           .use = "pin <number>",
                           .shortText = "Pin an issue",
                           .json = JsonRule::ServerAnswer,
                           .args = cmd::Args::exactly(1),
                           .validators = {numberArg("issue number")},
                           .complete = completeIssues,
                           .call = [](Context& ctx, const NoOptions&, const Args& args) -> std::optional<Call> {
                             // The answer type is the raw HttpResponse, not an issue, so that
                             // reportPinned can deal with a missing body. The message is empty
                             // because reportPinned writes the line.
                             return Call{api::pinIssue(ctx.repo(), args[0]), ""};
                           },
                           .render = reportPinned,
                       }),
      command("issue", CommandDecl<>{
                           .use = "unpin <number>",
                           .shortText = "Unpin an issue",
                           .json = JsonRule::ServerAnswer,
                           .args = cmd::Args::exactly(1),
                           .validators = {numberArg("issue number")},
                           .complete = completeIssues,
                           .call = [](Context& ctx, const NoOptions&, const Args& args) -> std::optional<Call> {
                             // The full message is ready before the request is sent, since it
                             // needs only the number and nothing from the answer.
                             return Call{api::unpinIssue(ctx.repo(), args[0]), "Unpinned issue #" + args[0]};
                           },
                       }),
  };
}

}  // namespace vorl::cli
