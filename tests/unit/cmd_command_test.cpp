/*
 * Runs whole command lines through a small command tree and checks which handler ran, the exit
 * status and the text on both streams. Words are first matched to commands, with flags and their
 * values skipped; what is left goes to the handler as arguments. Errors thrown on the way become
 * one "Error:" line, except ExitStatus, which sets the status silently. Most cases build a new
 * TestTree, because it records the handler that ran and some tests change its commands.
 */
#include "cmd/command.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "cmd_test_tree.h"

namespace vorl::cmd {
namespace {

using testing::TestTree;

TEST(CmdCommand, LookupByNameOrAliasWithFlagsBetween) {
  // The summary gives the path of the command that ran, then "|" and its arguments. In "--repo
  // list list x" the first "list" is the value of --repo and only the second names the command,
  // while "-R=o/r" carries its value and takes no further word. An alias is reported under the
  // command's own name, so "view" shows as "show".
  const struct {
    std::vector<std::string> args;
    std::string ran;
  } cases[] = {
      {{"remote"}, "app remote |"},
      {{"issue"}, "app issue |"},
      {{"issue", "7"}, "app issue | 7"},
      {{"issue", "view", "3"}, "app issue show | 3"},
      {{"--color", "never", "issue", "--repo", "list", "list", "x"}, "app issue list | x"},
      {{"issue", "-R=o/r", "list"}, "app issue list |"},
      // Values of flags unknown so far are assumed to follow: "--state open" is list's flag.
      {{"issue", "--state", "open", "list"}, "app issue list |"},
      {{"issue", "--", "list"}, "app issue | list"},
  };
  for (const auto& c : cases) {
    TestTree tree;
    const auto result = tree.run(c.args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(tree.ranSummary(), c.ran);
  }
  // Only leading words name commands: here "list" is a second argument of issue.
  TestTree tree;
  EXPECT_EQ(tree.run({"issue", "7", "list"}).err, "Error: accepts at most 1 arg(s), received 2\n");
}

TEST(CmdCommand, UnknownWordAfterRootIsOneErrorWithSuggestions) {
  // A suggestion needs a shared beginning or a small edit distance: "isue" lacks one letter of
  // "issue", and "hlep" differs from "help" in two places.
  const struct {
    std::string word;
    std::string err;
  } cases[] = {
      {"nosuch", "Error: unknown command \"nosuch\" for \"app\"\nRun 'app --help' for usage.\n"},
      {"isue",
       "Error: unknown command \"isue\" for \"app\"\n\nDid you mean this?\n\tissue\n\n"
       "Run 'app --help' for usage.\n"},
      // Prefix matches and edit distance two, sorted by name; hidden commands never suggested.
      {"re",
       "Error: unknown command \"re\" for \"app\"\n\nDid you mean this?\n\trelease\n\tremote\n\n"
       "Run 'app --help' for usage.\n"},
      {"secre", "Error: unknown command \"secre\" for \"app\"\nRun 'app --help' for usage.\n"},
      {"hlep",
       "Error: unknown command \"hlep\" for \"app\"\n\nDid you mean this?\n\thelp\n\n"
       "Run 'app --help' for usage.\n"},
  };
  for (const auto& c : cases) {
    TestTree tree;
    // The extra --json isn't a flag of the root either, yet only the unknown word may be reported,
    // since the flag probably belonged to the command that was mistyped.
    const auto result = tree.run({c.word, "--json"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
}

TEST(CmdCommand, StrayWordAfterGroupIsAnErrorUnlessTheGroupTakesIt) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      // A group without handler: a word that names no sub-command is a typo.
      {{"label", "ad"}, 1,
       "Error: unknown command \"ad\" for \"app label\"\n\nDid you mean this?\n\tadd\n\n"
       "Run 'app label --help' for usage.\n"},
      {{"label", "nosuch", "x"}, 1, "Error: unknown command \"nosuch\" for \"app label\"\nRun 'app label --help' for usage.\n"},
      // A group with a handler receives the word, under its own argument rule and validators;
      // a refused word near a sub-command gets the suggestion after the validator's words.
      {{"issue", "nosuch"}, 0, ""},
      {{"issue", "lsit"}, 1, "Error: invalid number: lsit\n\nDid you mean this?\n\tlist\n"},
      {{"issue", "zzzzzz"}, 1, "Error: invalid number: zzzzzz\n"},
  };
  for (const auto& c : cases) {
    TestTree tree;
    // The validator is left out for "nosuch", so that the issue group accepts this word and runs.
    // In the other issue cases it refuses anything but digits, which is what brings up the
    // suggestion.
    if (c.args[1] != "nosuch") {
      tree.root.findChild("issue")->argValidators = {[](const std::string& word) {
        if (word.find_first_not_of("0123456789") != std::string::npos) throw base::Error("invalid number: " + word);
      }};
    }
    const auto result = tree.run(c.args);
    EXPECT_EQ(result.status, c.status) << c.args[1];
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
  // Alone, a group prints its help.
  TestTree tree;
  const auto result = tree.run({"label"});
  EXPECT_EQ(result.status, 0);
  // rfind with position 0 can match only at the very start, so this tests a prefix and leaves the
  // rest of the help text open.
  EXPECT_EQ(result.out.rfind("Manage labels\n\nUsage:\n  app label [command]\n", 0), 0u) << result.out;
}

TEST(CmdCommand, VersionOnlyOnTheRootAndOnlyWhenSet) {
  TestTree tree;
  // This has to run before setVersion: until a version text is set, the flag doesn't exist even on
  // the root.
  EXPECT_EQ(tree.run({"--version"}).err, "Error: unknown flag: --version\n");
  tree.root.setVersion("app 1.2 /usr/bin/app\n");
  for (const char* flag : {"--version", "-v"}) {
    const auto result = tree.run({flag});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "app 1.2 /usr/bin/app\n");
    // Printing the version ends the run, so no handler may have been called.
    EXPECT_EQ(tree.ran, nullptr);
  }
  EXPECT_EQ(tree.run({"remote", "--version"}).err, "Error: unknown flag: --version\n");
}

TEST(CmdCommand, HandlerFailureIsPrintedOnceWithoutUsage) {
  TestTree tree;
  tree.root.findChild("remote")->run = [](Command& cmd, const std::vector<std::string>&) {
    // Output written before the failure is kept, and the message goes to the error stream alone.
    // The exception is a plain std::runtime_error, so a handler needs no error type of its own.
    cmd.out() << "partial\n";
    throw std::runtime_error("detecting repo: not a git repository");
  };
  const auto result = tree.run({"remote"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "partial\n");
  EXPECT_EQ(result.err, "Error: detecting repo: not a git repository\n");
}

TEST(CmdCommand, AHandlerCanEndWithItsOwnStatusAndNoErrorLine) {
  // Status 1 is also what an ordinary error gives; trying it here shows that the missing error
  // line depends on the ExitStatus type and not on the number.
  for (const int status : {1, 8}) {
    TestTree tree;
    tree.root.findChild("remote")->run = [status](Command& cmd, const std::vector<std::string>&) {
      cmd.out() << "2 successful, 0 failing, 1 pending\n";
      throw ExitStatus(status);
    };
    const auto result = tree.run({"remote"});
    EXPECT_EQ(result.status, status);
    EXPECT_EQ(result.out, "2 successful, 0 failing, 1 pending\n");
    EXPECT_EQ(result.err, "");
  }
}

TEST(CmdCommand, StreamsComeFromTheRoot) {
  TestTree tree;
  std::istringstream input("typed\n");
  tree.root.setIn(input);
  // Two levels below the root, where no stream was set, so each one used here must be found by way
  // of the parents.
  Command& show = *tree.root.findChild("issue")->findChild("show");
  std::string line;
  std::getline(show.in(), line);
  EXPECT_EQ(line, "typed");
  show.out() << "o";
  show.err() << "e";
  EXPECT_EQ(tree.out.str(), "o");
  EXPECT_EQ(tree.err.str(), "e");
}

TEST(CmdCommand, NamesAndPaths) {
  TestTree tree;
  // Looked up by its alias "view", yet the command goes on to report its own name, "show", in
  // name, path and usage line.
  Command& show = *tree.root.findChild("issue")->findChild("view");
  EXPECT_EQ(show.name(), "show");
  EXPECT_EQ(show.commandPath(), "app issue show");
  EXPECT_EQ(show.useLine(), "app issue show <number> [flags]");
  // Compares addresses: root() must return the very object at the top of the tree and not a copy.
  EXPECT_EQ(&show.root(), &tree.root);
  EXPECT_EQ(show.parent()->name(), "issue");
}

}  // namespace
}  // namespace vorl::cmd
