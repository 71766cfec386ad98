#include "cli/root.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "base/build_info.h"
#include "base/quote.h"
#include "base/terminal_text.h"
#include "cli/completion.h"
#include "cli/state.h"
#include "cli/tree.h"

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

bool asksCompletion(const std::vector<std::string>& args) {
  return std::any_of(args.begin() + (args.empty() ? 0 : 1), args.end(),
                     [](const std::string& a) { return a == "__complete" || a == "__completeNoDesc"; });
}

std::string versionLine() {
  const auto& args = processState().args;
  std::string version(base::buildVersion());
  if (version.empty()) version = "unknown";
  const std::string name = base::baseName(args.empty() ? std::string() : args[0]);
  return name + " " + version + " " + executablePath() + "\n";
}

std::vector<CommandTable> commandTables() {
  return {versionCommands(),     manCommands(),          remoteCommands(),        issueCommands(),
          issueCommentCommands(), issueCreateCommands(),  issueEditCommands(),     issueDeadlineCommands(),
          issueDeleteCommands(),  issueLabelCommands(),   issuePinCommands(),      issueReactionCommands(),
          issueStopwatchCommands(), issueTimeCommands(),  issueSearchCommands(),   prCommands(),
          prCreateCommands(),     prEditCommands(),       prCheckoutCommands(),    prDiffCommands(),
          prMergeCommands(),      labelCommands(),        milestoneCommands(),     instanceCommands(),
          workflowCommands(),     browseCommands(),       apiCommands(),           releaseCommands(),
          notificationCommands(), prReviewCommands(),     prChecksCommands(),      actionsCommands(),
          secretCommands(),       variableCommands(),     repoCommands(),          statusCommands(),
          searchCommands()};
}

std::unique_ptr<cmd::Command> newRootCommand(Session& session) {
  auto root = std::make_unique<cmd::Command>("vorl", "Simple Forgejo client");
  auto& global = root->persistentFlags();
  global.boolVar(&session.global.json, "json", 0, false, "output raw JSON");
  global.stringVar(&session.global.color, "color", 0, "auto", "color output (auto, always, never)");
  global.boolVar(&session.global.debug, "debug", 0, false, "print API endpoint for each request");
  global.optionalStringVar(&session.global.jq, "jq", 0, "filter JSON output with a jq expression");
  root->registerFlagCompletion("color", completeEnum({"auto", "always", "never"}));

  addCommands(*root, session, commandTables());
  // The scripts are no JSON: --jq is refused there as on every command of ours that prints none.
  for (const auto& script : cmd::addCompletionCommands(*root).commands()) {
    script->run = [&session, write = script->run](cmd::Command& self, const Args& args) {
      Context(session, self).applyJsonRule(JsonRule::None);
      write(self, args);
    };
  }
  return root;
}

int Execute() {
  const auto& args = processState().args;
  // Text reaches the terminal through streams that show control characters safely; --json
  // output goes to standard output as the server sent it.
  base::TerminalStream out(std::cout);
  base::TerminalStream err(std::cerr);
  Session session;
  session.jsonOut = &std::cout;
  session.completionRequest = asksCompletion(args);
  auto root = newRootCommand(session);
  root->setVersion(versionLine());
  root->setOut(out);
  root->setErr(err);
  const int status = root->execute(std::vector<std::string>(args.empty() ? args.end() : args.begin() + 1, args.end()));
  out.flush();
  err.flush();
  return status;
}

}  // namespace vorl::cli
