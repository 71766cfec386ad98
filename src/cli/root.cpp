/*
 * Builds the command tree and runs it once for the process's arguments. The run sets up guarded
 * output streams and a session, builds the tree with its global flags bound to that session,
 * expands aliases against the tree and then executes the resulting words. The rewriting by
 * invocation name is a separate step on a plain argument vector, and the run here does not call
 * it.
 */
#include "cli/root.h"


#include <algorithm>
#include <iostream>

#include "base/quote.h"
#include "base/terminal_text.h"
#include "cli/alias/alias_expansion.h"
#include "cli/completion/completion.h"
#include "cli/core/families.h"
#include "cli/core/scope.h"
#include "cli/core/state.h"
#include "cli/core/tree.h"
#include "cli/core/manual_examples.h"
#include "cli/progress/progress.h"

namespace vorl::cli {
namespace {

}  // namespace

std::vector<std::string> dispatchArgs(const std::vector<std::string>& args) {
  if (args.empty()) return args;
  std::string name = base::baseName(args[0]);
  // "git-prs" becomes "prs"; a bare "git-" becomes empty and matches neither name below.
  if (name.size() >= 4 && name.starts_with("git-")) name.erase(0, 4);
  std::vector<std::string> rewritten{args[0]};
  if (name == "prs") {
    rewritten.insert(rewritten.end(), {"pr", "list"});
  } else if (name == "issues") {
    rewritten.insert(rewritten.end(), {"issue", "list"});
  } else {
    return args;
  }
  // The program name stays first and the user's arguments follow the inserted words: {"git-prs",
  // "-x"} becomes {"git-prs", "pr", "list", "-x"}.
  rewritten.insert(rewritten.end(), args.begin() + 1, args.end());
  return rewritten;
}

bool asksCompletion(const std::vector<std::string>& args) {
  // The offset skips the program name, and is 0 for an empty vector so that the start never passes
  // the end.
  return std::any_of(args.begin() + (args.empty() ? 0 : 1), args.end(),
                     [](const std::string& a) { return a == "__complete" || a == "__completeNoDesc"; });
}

std::vector<CommandTable> commandTables() {
#define VORL_FAMILY_TABLE(name) name##Commands(),
  return {VORL_COMMAND_FAMILIES(VORL_FAMILY_TABLE)};
#undef VORL_FAMILY_TABLE
}

std::unique_ptr<cmd::Command> newRootCommand(Session& session) {
  auto root = std::make_unique<cmd::Command>("vorl", "Simple Forgejo client");
  root->longText =
      "Simple Forgejo client\n\n"
      "vorl works with a Forgejo or Gitea forge from the terminal: issues, pull requests, releases,\n"
      "Actions and repositories, for the repository of the current directory or the one -R names.";
  root->examplesOf = [](const cmd::Command& command) { return manualExamples(command); };
  auto& global = root->persistentFlags();
  global.boolVar(&session.global.json, "json", 0, false, "output raw JSON");
  global.stringVar(&session.global.color, "color", 0, "auto", "color output (auto, always, never)");
  // The flag must have been defined just above for this lookup to find it.
  global.find("color")->valueName = "when";
  global.boolVar(&session.global.debug, "debug", 0, false, "print API endpoint for each request");
  global.optionalStringVar(&session.global.jq, "jq", 0, "filter JSON output with a jq `expression`");
  root->registerFlagCompletion("color", completeEnum({"auto", "always", "never"}));
  addRootRepoFlag(*root);

  addCommands(*root, session, commandTables());
  cmd::addCompletionRequests(*root);
  return root;
}

int execute() {
  const auto& args = processState().args;
  // Text reaches the terminal through streams that show control characters safely; --json
  // output goes to standard output as the server sent it.
  base::TerminalStream out(std::cout);
  base::TerminalStream err(std::cerr);
  // Declared before the tree, so it is destroyed after it: the tree's flags hold pointers into
  // this session.
  Session session;
  session.jsonOut = &std::cout;
  session.completionRequest = asksCompletion(args);
  // A completion answer is read by the shell, never watched by a person.
  if (!session.completionRequest) session.slowAnswers = slowAnswerSpinner();
  auto root = newRootCommand(session);
  root->setVersion(versionLine());
  root->setOut(out);
  root->setErr(err);
  // Without even a program name both iterators are the end, which gives an empty list.
  std::vector<std::string> words(args.empty() ? args.end() : args.begin() + 1, args.end());
  // Stays 1 when alias expansion throws, so that the run reports failure.
  int status = 1;
  try {
    words = applyAliases(*root, words);
    status = root->execute(words);
  } catch (const std::exception& e) {  // an alias that does not expand
    err << "Error: " << e.what() << "\n";
  }
  out.flush();
  err.flush();
  return status;
}

}  // namespace vorl::cli
