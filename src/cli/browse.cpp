// Opening the repository's page, or one issue's or pull request's, in the browser.
#include "cli/browser.h"
#include "cli/completion.h"
#include "cli/root.h"
#include "cli/runner.h"
#include "cli/validators.h"
#include "repo/repo.h"

namespace vorl::cli {
namespace {

void browseRun(Context& ctx, const Args& args) {
  const std::string url = repo::Detect(ctx.dir(), "").PageURL(args.empty() ? "" : args[0]);
  if (!openInBrowser(url)) ctx.out() << url << "\n";
}

}  // namespace

void addBrowseCommand(cmd::Command& root, const Session& session) {
  auto& browse = addCommand(root, session, "browse [number]",
                            "Open the repository, an issue or a pull request in the browser", browseRun);
  browse.args = cmd::Args::atMost(1);
  browse.argValidators = {numberArg("issue number")};
  browse.validArgsFunction = completeIssues(session);
}

}  // namespace vorl::cli
