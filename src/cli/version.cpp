#include "cli/root.h"

namespace vorl::cli {

void addVersionCommand(cmd::Command& root) {
  auto& version = root.addCommand(std::make_unique<cmd::Command>("version", "Print version information"));
  version.args = cmd::Args::none();
  version.run = [](cmd::Command& c, const std::vector<std::string>&) { c.out() << versionLine(); };
}

}  // namespace vorl::cli
