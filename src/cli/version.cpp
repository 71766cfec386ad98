#include "cli/root.h"
#include "cli/runner.h"

namespace vorl::cli {

CommandTable versionCommands() {
  return {command("", CommandSpec<>{
                          .use = "version",
                          .shortText = "Print version information",
                          .json = JsonRule::None,
                          .args = cmd::Args::none(),
                          .run = [](Context& ctx, const NoOptions&, const Args&) { ctx.out() << versionLine(); },
                      })};
}

}  // namespace vorl::cli
