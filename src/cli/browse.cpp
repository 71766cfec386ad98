// Opening the repository's page, or one issue's or pull request's, in the browser.
#include "cli/browser/browser.h"
#include "cli/completion/completion.h"
#include "cli/browser/show_group.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "cli/core/validators.h"

namespace vorl::cli {
namespace {

// Without an argument this opens the repository's page; "browse 12" opens the page below
// issues/12. A pull request's number takes the same issues path, since nothing here looks up which
// kind it is.
void browseRun(Context& ctx, const NoOptions&, const Args& args) {
  showInBrowser(ctx, args.empty() ? ctx.pageURL() : ctx.pageURL({"issues", args[0]}));
}

}  // namespace

// At most one argument is accepted because browseRun reads args[0] alone; numberArg covers that
// argument, which goes into the page path as it stands.
CommandTable browseCommands() {
  return {command("", CommandDecl<>{
                          .use = "browse [number]",
                          .shortText = "Open the repository, an issue or a pull request in the browser",
                          .json = JsonRule::None,
                          .args = cmd::Args::atMost(1),
                          .validators = {numberArg("issue number")},
                          .complete = completeIssues,
                          .run = browseRun,
                      })};
}

}  // namespace vorl::cli
