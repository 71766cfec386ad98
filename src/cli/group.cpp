#include "cli/group.h"

namespace vorl::cli {

cmd::Handler showOrHelp(std::function<void(cmd::Command&, const std::string&)> show) {
  return [show = std::move(show)](cmd::Command& c, const std::vector<std::string>& args) {
    if (args.size() == 1) {
      show(c, args[0]);
    } else {
      c.printHelp();
    }
  };
}

}  // namespace vorl::cli
