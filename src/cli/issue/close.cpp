// Closing an issue, with an optional closing comment.
#include "api/issues.h"
#include "cli/closing/closing.h"
#include "cli/completion/completion.h"
#include "cli/core/families.h"

namespace vorl::cli {

CommandTable issueCloseCommands() {
  return {command("issue", closeDecl<api::Issue>("Close an issue", "issue", "issue number", api::editIssue,
                                                 completeOpenIssues))};
}

}  // namespace vorl::cli
