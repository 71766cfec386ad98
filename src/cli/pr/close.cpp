// Closing a pull request, with an optional closing comment, and reopening pull requests.
#include "api/pulls.h"
#include "cli/closing/closing.h"
#include "cli/completion/completion.h"
#include "cli/core/families.h"

namespace vorl::cli {

CommandTable prCloseCommands() {
  return {command("pr", closeDecl<api::PullRequest>("Close a pull request", "PR", "pull request number", api::editPull,
                                                    completeOpenPRs)),
          command("pr", reopenDecl("Reopen pull requests", "PR", "pull request", api::editPull,
                                   completeClosedPRs))};
}

}  // namespace vorl::cli
