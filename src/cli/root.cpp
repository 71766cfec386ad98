#include "cli/root.h"

#include <unistd.h>

#include "base/build_info.h"
#include "base/quote.h"
#include "cli/state.h"

namespace vorl::cli {
namespace {

std::string executablePath() {
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return "?";
  buf.resize(static_cast<std::size_t>(n));
  return buf;
}

}  // namespace

std::vector<std::string> dispatchArgs(const std::vector<std::string>& args) {
  if (args.empty()) return args;
  std::string name = base::baseName(args[0]);
  if (name.size() >= 4 && name.starts_with("git-")) name.erase(0, 4);
  std::vector<std::string> rewritten{args[0]};
  if (name == "prs") {
    rewritten.insert(rewritten.end(), {"pr", "list"});
  } else if (name == "issues") {
    rewritten.insert(rewritten.end(), {"issue", "list"});
  } else {
    return args;
  }
  rewritten.insert(rewritten.end(), args.begin() + 1, args.end());
  return rewritten;
}

std::string versionLine() {
  const auto& args = processState().args;
  std::string version(base::buildVersion());
  if (version.empty()) version = "unknown";
  const std::string name = base::baseName(args.empty() ? std::string() : args[0]);
  return name + " " + version + " " + executablePath() + "\n";
}

std::unique_ptr<cmd::Command> newRootCommand() {
  auto root = std::make_unique<cmd::Command>("vorl", "Simple Forgejo client");
  auto& global = root->persistentFlags();
  global.boolFlag("json", 0, false, "output raw JSON");
  global.stringFlag("color", 0, "auto", "color output (auto, always, never)");
  global.boolFlag("debug", 0, false, "print API endpoint for each request");
  root->registerFlagCompletion("color", [](cmd::Command&, const std::vector<std::string>&, const std::string&) {
    return cmd::Completion{{"auto", "always", "never"}, cmd::DirectiveNoFileComp};
  });

  addVersionCommand(*root);
  addManCommand(*root);
  addRemoteCommand(*root);
  addIssueCommands(*root);
  addPRCommands(*root);
  addLabelCommands(*root);
  addMilestoneCommands(*root);
  addInstanceCommands(*root);
  cmd::addCompletionCommands(*root);
  return root;
}

int Execute() {
  auto& state = processState();
  auto root = newRootCommand();
  root->setVersion(versionLine());
  state.root = root.get();
  const std::vector<std::string> args(state.args.empty() ? state.args.end() : state.args.begin() + 1,
                                      state.args.end());
  const int status = root->execute(args);
  state.root = nullptr;
  return status;
}

}  // namespace vorl::cli
