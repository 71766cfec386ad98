/*
 * Compares the help pages that the command library prints for TestTree with literal texts, so
 * spacing, sorting and default notes are all part of the check. Each page is requested through
 * TestTree::run and read from the captured stdout. The root and list pages must match in full, and
 * issue's only in its head and closing line. Other tests change a command before asking for its
 * page, or check unknown topics and hidden commands.
 */
#include <gtest/gtest.h>

#include "cmd_test_tree.h"

namespace vorl::cmd {
namespace {

using testing::TestTree;

// The listing is sorted by name, not in the order TestTree adds the commands, and the hidden ones
// are absent.
constexpr const char* kRootHelp = R"(A test application

Usage:
  app [command]

Available Commands:
  help      Help about any command
  issue     Manage issues
  label     Manage labels
  release   Make a release
  remote    Show remote information

Flags:
      --color string   color output (auto, always, never) (default "auto")
  -h, --help           help for app
      --json           output raw JSON

Use "app [command] --help" for more information about a command.
)";

// A default is noted for 30 and "open" but not for false, an empty string or an empty list. Global
// Flags collects what list inherits from both issue and the root.
constexpr const char* kIssueListHelp = R"(List issues

Usage:
  app issue list [flags]

Flags:
  -g, --global           all repositories
  -h, --help             help for list
  -L, --labels strings   filter by labels
  -l, --limit int        max results (default 30)
  -s, --state string     filter by state (default "open")
  -y, --yes              skip confirmation

Global Flags:
      --color string   color output (auto, always, never) (default "auto")
      --json           output raw JSON
  -R, --repo string    repository to use
)";

// Ends at the Global Flags heading because it is compared as a prefix. --repo is listed under
// Flags here, since issue itself defines it.
constexpr const char* kIssueHelpHead = R"(Manage issues

Usage:
  app issue [number] [flags]
  app issue [command]

Available Commands:
  create   Create an issue
  list     List issues
  show     Show issue details

Flags:
  -h, --help          help for issue
  -R, --repo string   repository to use

Global Flags:
)";

TEST(CmdHelp, EveryWayToAskPrintsTheSameTextOnStdout) {
  // A help flag wins even when the rest of the line is a valid call, as in the row with --state
  // and an extra argument.
  const struct {
    std::vector<std::string> args;
    const char* want;
  } cases[] = {
      {{}, kRootHelp},  // the root has no handler
      {{"-h"}, kRootHelp},
      {{"--help"}, kRootHelp},
      {{"help"}, kRootHelp},
      {{"issue", "list", "-h"}, kIssueListHelp},
      {{"issue", "list", "--state", "x", "extra", "--help"}, kIssueListHelp},
      {{"help", "issue", "list"}, kIssueListHelp},
      {{"--json", "help", "issue", "list"}, kIssueListHelp},
  };
  for (const auto& c : cases) {
    TestTree tree;
    const auto result = tree.run(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.want);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(tree.ran, nullptr);
  }
}

TEST(CmdHelp, CommandWithHandlerAndSubCommandsShowsBothUsageForms) {
  TestTree tree;
  const auto result = tree.run({"issue", "-h"});
  EXPECT_EQ(result.out.substr(0, std::string(kIssueHelpHead).size()), kIssueHelpHead);
  EXPECT_NE(result.out.find("\nUse \"app issue [command] --help\" for more information about a "
                            "command.\n"),
            std::string::npos);
}

TEST(CmdHelp, LongTextAliasesAndDefaults) {
  TestTree tree;
  Command& show = *tree.root.findChild("issue")->findChild("show");
  // The long text replaces the short one at the top of the page, and its final newline adds no
  // second blank line before Usage.
  show.longText = "Show one issue.\n\nWith its comments.\n";
  show.flags().boolFlag("comments", 'c', true, "include comments");
  show.flags().intFlag("depth", 0, -1, "nesting");
  show.flags().stringFlag("format", 0, "", "output format");
  // Asked for by its alias, the page still uses the main name, show, in the usage line.
  const auto result = tree.run({"issue", "view", "--help"});
  EXPECT_EQ(result.out, R"(Show one issue.

With its comments.

Usage:
  app issue show <number> [flags]

Aliases:
  show, view

Flags:
  -c, --comments        include comments (default true)
      --depth int       nesting (default -1)
      --format string   output format
  -h, --help            help for show

Global Flags:
      --color string   color output (auto, always, never) (default "auto")
      --json           output raw JSON
  -R, --repo string    repository to use
)");
}

TEST(CmdHelp, UnknownHelpTopicIsAnError) {
  TestTree tree;
  const auto result = tree.run({"help", "issue", "nosuch"});
  EXPECT_EQ(result.status, 1);
  // The message quotes the whole topic, although issue exists and only nosuch fails.
  EXPECT_EQ(result.err, "Error: unknown help topic \"issue nosuch\"\n");
  EXPECT_EQ(result.out, "");
}

TEST(CmdHelp, HiddenCommandsAreLeftOutButStillRun) {
  TestTree tree;
  EXPECT_EQ(tree.run({"-h"}).out.find("secret"), std::string::npos);
  EXPECT_EQ(tree.run({"-h"}).out.find("__complete"), std::string::npos);
  EXPECT_EQ(tree.run({"secret"}).status, 0);
  EXPECT_EQ(tree.ranSummary(), "app secret |");
}

}  // namespace
}  // namespace vorl::cmd
