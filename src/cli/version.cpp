/*
 * Declares the `version` command, which accepts no arguments and writes `versionLine()` to the
 * context's output. The handler adds no newline, so any line end has to come from that text.
 */
#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "cli/core/state.h"

namespace vorl::cli {

CommandTable versionCommands() {
  return {command("", CommandDecl<>{
                          .use = "version",
                          .shortText = "Print version information",
                          .json = JsonRule::None,
                          .scope = Scope::None,
                          .args = cmd::Args::none(),
                          .run = [](Context& ctx, const NoOptions&, const Args&) { ctx.out() << versionLine(); },
                      })};
}

}  // namespace vorl::cli
