/*
 * Wraps plain functions into command handlers that own them, and registers a list command both
 * under its group and at the root.
 */
#include "cli/group.h"

namespace vorl::cli {

cmd::Handler showOrHelp(ArgumentHandler show) {
  return [show = std::move(show)](cmd::Command& c, const std::vector<std::string>& args) {
    if (args.size() == 1) {
      show(c, args[0]);
    } else {
      c.printHelp();
    }
  };
}

cmd::Handler withArgument(ArgumentHandler run) {
  // at() throws std::out_of_range when there is no argument, so `run` is not reached without one.
  return [run = std::move(run)](cmd::Command& c, const std::vector<std::string>& args) { run(c, args.at(0)); };
}

void addListWithTwin(cmd::Command& group, const std::string& listShort, const std::string& twinName,
                     std::function<void(cmd::Command&)> run, const std::function<void(cmd::Command&)>& defineFlags) {
  const cmd::Handler handler = [run = std::move(run)](cmd::Command& c, const std::vector<std::string>&) { run(c); };
  const std::string twinShort = listShort + " (alias for '" + group.name() + " list')";
  for (cmd::Command* command : {&group.addCommand(std::make_unique<cmd::Command>("list", listShort)),
                                &group.root().addCommand(std::make_unique<cmd::Command>(twinName, twinShort))}) {
    // Both commands get a copy of one handler, while the flags are defined separately on each.
    command->run = handler;
    if (defineFlags) defineFlags(*command);
  }
}

}  // namespace vorl::cli
