// Closing an issue, with an optional closing comment, and reopening issues.
#include "api/issues.h"
#include "cli/closing/closing.h"
#include "cli/completion/completion.h"
#include "cli/core/families.h"

namespace vorl::cli {

CommandTable issueCloseCommands() {
  return {command("issue", closeDecl<api::Issue>("Close an issue", "issue", "issue number", api::editIssue,
                                                 completeOpenIssues)),
          command("issue", reopenDecl("Reopen issues", "issue", "issue", api::editIssue, completeClosedIssues))};
}

}  // namespace vorl::cli
