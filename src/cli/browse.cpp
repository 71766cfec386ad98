// Opening the repository's page, or one issue's or pull request's, in the browser.
#include "cli/browser.h"
#include "cli/completion.h"
#include "cli/group.h"
#include "cli/root.h"
#include "cli/runner.h"
#include "cli/validators.h"

namespace vorl::cli {
namespace {

void browseRun(Context& ctx, const Args& args) {
  const repo::Info& repository = ctx.repository().info;
  showInBrowser(ctx, args.empty() ? repository.PageURL() : repository.PageURL({"issues", args[0]}));
}

}  // namespace

void addBrowseCommand(cmd::Command& root, const Session& session) {
  takesIssueNumber(addCommand(root, session, "browse [number]",
                              "Open the repository, an issue or a pull request in the browser", browseRun),
                   session, cmd::Args::atMost(1));
}

}  // namespace vorl::cli
