// Entry point: rewrite the argument vector by invocation name, hand over the manual page, run.
#include "base/build_info.h"
#include "cli/root.h"
#include "cli/core/state.h"

int main(int argc, char** argv) {
  auto& state = vorl::cli::processState();
  state.args = vorl::cli::dispatchArgs(std::vector<std::string>(argv, argv + argc));
  state.manPage = vorl::base::embeddedManPage();
  return vorl::cli::execute();
}
