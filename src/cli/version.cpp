#include "cli/root.h"
#include "cli/runner.h"

namespace vorl::cli {

void addVersionCommand(cmd::Command& root, const Session& session) {
  addCommand(root, session, "version", "Print version information",
             [](Context& ctx) { ctx.out() << versionLine(); })
      .args = cmd::Args::none();
}

}  // namespace vorl::cli
