// Opening the repository's page, or one issue's or pull request's, in the browser.
#include "base/url.h"
#include "cli/browser.h"
#include "cli/completion.h"
#include "cli/root.h"
#include "cli/runner.h"
#include "cli/validators.h"
#include "repo/repo.h"

namespace vorl::cli {
namespace {

/// The web page of the repository, or of issue or pull request `number` (the forge sends an
/// issue address of a pull request on to the pull request).
std::string pageURL(const repo::Info& info, const Args& args) {
  std::string url = "https://" + info.Host + "/" + base::pathEscape(info.Owner) + "/" + base::pathEscape(info.Name);
  if (!args.empty()) url += "/issues/" + base::pathEscape(args[0]);
  return url;
}

void browseRun(Context& ctx, const Args& args) {
  const std::string url = pageURL(repo::Detect(ctx.dir(), ""), args);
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
