// A pull request's changes as the forge renders them.
#include "api/pulls.h"
#include "base/process.h"
#include "base/terminal_text.h"
#include "cli/completion/completion.h"
#include "cli/pr/diff_view.h"
#include "cli/core/output.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "cli/core/validators.h"

namespace vorl::cli {
namespace {

// The two flags act at different stages: patch shapes the request, nameOnly the output. Given
// both, the patch form is fetched and its paths are listed.
struct DiffOptions {
  bool patch = false;
  bool nameOnly = false;
};

/// Shows `text` (made safe for the terminal) through the pager; false when it cannot start.
bool page(const std::string& text) {
  base::ProcessSpec pager;
  pager.argv = pagerCommand();
  // Escape sequences inside the diff are filtered here, while colorDiff's own codes are marked
  // with base::verbatim to tell them apart.
  pager.input = base::terminalText(text);
  pager.out = base::StreamMode::Inherit;
  pager.err = base::StreamMode::Inherit;
  // Only a failed start counts: a pager that ran and exited with an error has had the text, and a
  // false here would make the caller print it again.
  return base::runProcess(pager).startError.empty();
}

// Picks one of three routes: paths only, straight output when stdout is not a terminal, or the
// pager. The paths come first, so they are never paged.
void renderDiff(Context& ctx, const api::HttpResponse& answer, const DiffOptions& o, const Args&) {
  const std::string& diff = answer.body;
  if (o.nameOnly) {
    ctx.out() << diffPaths(diff);
    return;
  }
  if (!isStdoutTerminal()) {
    // Plain bytes as the server sent them, unless colour is asked for.
    if (ctx.palette().on()) {
      ctx.out() << colorDiff(diff);
    } else {
      ctx.rawOut() << diff;
    }
    return;
  }
  const std::string text = ctx.palette().on() ? colorDiff(diff) : diff;
  // The pager writes to the same terminal through its own inherited stream, so anything still
  // buffered here has to go out before it starts.
  ctx.out().flush();
  if (!page(text)) ctx.out() << text;
}

}  // namespace

CommandTable prDiffCommands() {
  return {command("pr", CommandDecl<DiffOptions, api::HttpResponse>{
                            .use = "diff <number>",
                            .shortText = "Show the changes of a pull request",
                            .json = JsonRule::None,
                            .args = cmd::Args::exactly(1),
                            .validators = {numberArg("pull request number")},
                            .complete = completePRs,
                            .flags =
                                [](cmd::Command& c, DiffOptions& o) {
                                  c.flags().boolVar(&o.patch, "patch", 0, false, "show the changes as patches");
                                  c.flags().boolVar(&o.nameOnly, "name-only", 0, false,
                                                    "show only the names of the changed files");
                                },
                            .call = [](Context& ctx, const DiffOptions& o, const Args& args) -> std::optional<Call> {
                              // The answer stays a raw HttpResponse, since renderDiff works on the
                              // body text itself.
                              return Call{api::getPullDiff(ctx.repo(), args[0], o.patch), ""};
                            },
                            .render = renderDiff,
                            .notFound = argumentNotFound("pull request #"),
                        })};
}

}  // namespace vorl::cli
