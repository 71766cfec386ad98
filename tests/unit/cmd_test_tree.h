#pragma once
// A small command tree for the command-library tests, with captured streams and a record of
// which handler ran with which arguments.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/error.h"
#include "cmd/command.h"

namespace vorl::cmd::testing {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// app
//   remote            handler
//   release <tag>     exactly 1
//   issue [number]    at most 1, handler; persistent --repo/-R
//     list            --state/-s "open", --limit/-l 30, --labels/-L, --yes/-y, --global/-g
//     show <number>   alias view, exactly 1, argument completion
//     create          none; --title and --body required
//   label             group without handler
//     add <number> <label>...   at least 2
//   secret            hidden
class TestTree {
 public:
  TestTree() {
    root.persistentFlags().stringFlag("color", 0, "auto", "color output (auto, always, never)");
    root.persistentFlags().boolFlag("json", 0, false, "output raw JSON");
    root.registerFlagCompletion("color", [](Command&, const std::vector<std::string>&,
                                            const std::string&) {
      return Completion{{"auto", "always", "never"}, DirectiveNoFileComp};
    });

    add(root, "remote", "Show remote information");
    add(root, "release <tag>", "Make a release").args = Args::exactly(1);

    Command& issue = add(root, "issue [number]", "Manage issues");
    issue.args = Args::atMost(1);
    issue.persistentFlags().stringFlag("repo", 'R', "", "repository to use");

    Command& list = add(issue, "list", "List issues");
    list.flags().stringFlag("state", 's', "open", "filter by state");
    list.flags().intFlag("limit", 'l', 30, "max results");
    list.flags().stringListFlag("labels", 'L', "filter by labels");
    list.flags().boolFlag("yes", 'y', false, "skip confirmation");
    list.flags().boolFlag("global", 'g', false, "all repositories");
    list.registerFlagCompletion("labels", [](Command& cmd, const std::vector<std::string>& args,
                                             const std::string& toComplete) {
      // Echoes what it was given, so tests can see the inputs.
      return Completion{{"bug", "state=" + cmd.getString("state"),
                         "args=" + std::to_string(args.size()), "partial=" + toComplete},
                        DirectiveNoSpace | DirectiveNoFileComp};
    });

    Command& show = add(issue, "show <number>", "Show issue details");
    show.aliases = {"view"};
    show.args = Args::exactly(1);
    show.validArgsFunction = [](Command&, const std::vector<std::string>& args,
                                const std::string& toComplete) {
      if (toComplete == "boom") throw base::Error("provider failed");
      if (!args.empty()) return Completion{{}, DirectiveNoFileComp};
      return Completion{{"12\tFix the parser", "7\tAdd help"}, DirectiveNoFileComp | DirectiveKeepOrder};
    };

    Command& create = add(issue, "create", "Create an issue");
    create.args = Args::none();
    create.flags().stringFlag("title", 't', "", "issue title");
    create.flags().stringFlag("body", 'b', "", "issue body");
    create.markFlagRequired("title");
    create.markFlagRequired("body");

    Command& label = add(root, "label", "Manage labels");
    label.run = nullptr;
    add(label, "add <number> <label>...", "Add labels to an issue").args = Args::atLeast(2);

    add(root, "secret", "Hidden command").hidden = true;
    addCompletionRequests(root);
    root.setOut(out);
    root.setErr(err);
  }

  RunResult run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    ran = nullptr;
    ranArgs.clear();
    const int status = root.execute(args);
    return {status, out.str(), err.str()};
  }

  /// The handler's path and arguments, joined by spaces ("app issue list | a b").
  std::string ranSummary() const {
    if (ran == nullptr) return "<none>";
    std::string s = ran->commandPath() + " |";
    for (const auto& a : ranArgs) s += " " + a;
    return s;
  }

  Command root{"app", "A test application"};
  Command* ran = nullptr;
  std::vector<std::string> ranArgs;
  std::ostringstream out;
  std::ostringstream err;

 private:
  Command& add(Command& parent, const std::string& use, const std::string& shortText) {
    Command& child = parent.addCommand(std::make_unique<Command>(use, shortText));
    child.run = [this](Command& cmd, const std::vector<std::string>& args) {
      ran = &cmd;
      ranArgs = args;
    };
    return child;
  }
};

}  // namespace vorl::cmd::testing
