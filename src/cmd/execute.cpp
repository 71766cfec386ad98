#include "cmd/command.h"

#include <algorithm>
#include <ostream>

#include "base/error.h"
#include "base/quote.h"
#include "cmd/help.h"
#include "cmd/parse.h"
#include "cmd/suggest.h"

namespace vorl::cmd {
namespace {

void checkRequiredFlags(Command& cmd) {
  std::string missing;
  for (const Flag* flag : cmd.allFlags()) {
    if (flag->required && !flag->changed) {
      missing += (missing.empty() ? "" : ", ") + base::quote(flag->name);
    }
  }
  if (!missing.empty()) throw base::Error("required flag(s) " + missing + " not set");
}

// "--web cannot be used with --json": the first given flag that excludes another given one.
void checkExclusiveFlags(Command& cmd) {
  const std::vector<Flag*> flags = cmd.allFlags();
  for (const Flag* flag : flags) {
    if (!flag->given()) continue;
    for (const std::string& other : flag->excludes) {
      const auto found = std::find_if(flags.begin(), flags.end(), [&](const Flag* f) { return f->name == other; });
      if (found != flags.end() && (*found)->given()) {
        throw base::Error("--" + flag->name + " cannot be used with --" + other);
      }
    }
  }
}

}  // namespace

void Command::prepare() {
  if (parent_ == nullptr) addHelpCommand(*this);
  ensureHelpFlag();
  flags_.reset();  // a tree may run more than once; nothing carries over
  persistentFlags_.reset();
  for (auto& child : commands_) child->prepare();
}

int Command::execute(const std::vector<std::string>& args) {
  try {
    dispatch(args);
    return 0;
  } catch (const ExitStatus& e) {
    return e.status();
  } catch (const std::exception& e) {
    err() << "Error: " << e.what() << "\n";
    return 1;
  }
}

void Command::dispatch(const std::vector<std::string>& args) {
  prepare();
  Resolved found = findCommand(*this, args);
  Command& cmd = *found.command;
  const std::vector<std::string> positionals =
      cmd.disableFlagParsing ? found.rest : parseFlags(cmd, found.rest);

  // A word after a command that only holds sub-commands (the root, a group) can only be a
  // typo; a group with a handler of its own (one that doubles as `show`) takes it.
  if (!cmd.commands_.empty() && !positionals.empty() && (&cmd == this || !cmd.run)) {
    throw base::Error(unknownCommandMessage(cmd, positionals.front()));
  }
  if (cmd.flags_.find("help")->boolValue) return cmd.printHelp();
  if (&cmd == this && hasVersion_ && getBool("version")) {
    out() << version_;
    return;
  }
  if (!cmd.run) return cmd.printHelp();
  try {
    cmd.args.check(cmd, positionals);
    for (std::size_t i = 0; i < positionals.size() && i < cmd.argValidators.size(); ++i) {
      if (cmd.argValidators[i]) cmd.argValidators[i](positionals[i]);
    }
  } catch (const base::Error& e) {
    // Refused words after a group that takes arguments may begin with a mistyped sub-command.
    if (cmd.commands_.empty() || positionals.empty()) throw;
    throw base::Error(withSuggestions(cmd, positionals.front(), e.what()));
  }
  checkRequiredFlags(cmd);
  checkExclusiveFlags(cmd);
  cmd.run(cmd, positionals);
}

}  // namespace vorl::cmd
