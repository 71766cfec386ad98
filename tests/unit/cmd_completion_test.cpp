#include "cmd/completion.h"

#include <gtest/gtest.h>

#include "cmd_test_tree.h"

namespace vorl::cmd {
namespace {

// The request words after the program name, and the whole answer on stdout.
struct Case {
  std::vector<std::string> words;
  std::string want;
};

void expectAnswers(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    testing::TestTree tree;
    const auto result = tree.run(c.words);
    std::string line;
    for (const auto& w : c.words) line += "[" + w + "]";
    EXPECT_EQ(result.status, 0) << line;
    EXPECT_EQ(result.out, c.want) << line;
    EXPECT_EQ(result.err, "") << line;
    EXPECT_EQ(tree.ran, nullptr) << line << ": no handler runs for a completion request";
  }
}

TEST(CmdCompletion, SubCommandNames) {
  expectAnswers({
      {{"__complete", ""},
       "help\tHelp about any command\nissue\tManage issues\nlabel\tManage labels\n"
       "release\tMake a release\nremote\tShow remote information\n:4\n"},
      {{"__complete", "re"}, "release\tMake a release\nremote\tShow remote information\n:4\n"},
      {{"__completeNoDesc", "re"}, "release\nremote\n:4\n"},
      {{"__complete", "--json", "issue", "--repo", "o/r", "li"}, "list\tList issues\n:4\n"},
      {{"__complete", "se"}, ":4\n"},  // hidden commands are not offered
      {{"__completeNoDesc", "label", ""}, "add\n:4\n"},
      {{"__completeNoDesc", "help", "issue", "s"}, "show\n:4\n"},
  });
}

TEST(CmdCompletion, FlagNames) {
  expectAnswers({
      {{"__complete", "issue", "list", "--st"}, "--state\tfilter by state\n:4\n"},
      {{"__completeNoDesc", "issue", "list", "-"},
       "--color\n--global\n-g\n--help\n-h\n--json\n--labels\n-L\n--limit\n-l\n--repo\n-R\n"
       "--state\n-s\n--yes\n-y\n:4\n"},
      // Flags already given are not offered again, except lists, which accumulate.
      {{"__completeNoDesc", "issue", "list", "--state", "x", "-yL", "a", "--"},
       "--color\n--global\n--help\n--json\n--labels\n--limit\n--repo\n:4\n"},
  });
}

TEST(CmdCompletion, FlagValues) {
  const std::string labels = "bug\nstate=closed\nargs=1\npartial=b\n:6\n";
  expectAnswers({
      {{"__complete", "--color", ""}, "auto\nalways\nnever\n:4\n"},
      {{"__complete", "issue", "list", "--color", "al"}, "auto\nalways\nnever\n:4\n"},
      {{"__complete", "issue", "list", "--color=al"},
       "--color=auto\n--color=always\n--color=never\n:4\n"},
      // The provider sees the flags parsed so far, the positional arguments and the partial word.
      {{"__complete", "issue", "list", "--state", "closed", "one", "--labels", "b"}, labels},
      {{"__complete", "issue", "list", "-s", "closed", "one", "-yL", "b"}, labels},
      {{"__complete", "issue", "list", "-sclosed", "one", "-L=b"},
       "-L=bug\n-L=state=closed\n-L=args=1\n-L=partial=b\n:6\n"},
      // A flag without a provider leaves the choice to the shell.
      {{"__complete", "issue", "list", "--limit", ""}, ":0\n"},
  });
}

TEST(CmdCompletion, PositionalProviders) {
  expectAnswers({
      {{"__complete", "issue", "show", ""}, "12\tFix the parser\n7\tAdd help\n:36\n"},
      {{"__completeNoDesc", "issue", "view", "1"}, "12\n7\n:36\n"},
      {{"__complete", "issue", "show", "12", ""}, ":4\n"},
      // After "--" a dash word is an argument, not a flag name.
      {{"__complete", "issue", "show", "--", "-"}, "12\tFix the parser\n7\tAdd help\n:36\n"},
      // A command with sub-commands but a positional argument already: its own provider (none).
      {{"__complete", "issue", "7", ""}, ":0\n"},
  });
}

TEST(CmdCompletion, FailuresAnswerTheErrorDirectiveOnly) {
  expectAnswers({
      {{"__complete", "issue", "show", "boom"}, ":1\n"},
      {{"__complete", "issue", "list", "--nosuch", ""}, ":1\n"},
      {{"__complete", "issue", "list", "--limit", "x", ""}, ":1\n"},
  });
}

TEST(CmdCompletion, RequestCommandsAreHiddenAndTakeFlagsAsWords) {
  testing::TestTree tree;
  // "--he" and "-h" are words to complete, not help requests.
  EXPECT_EQ(tree.run({"__complete", "issue", "list", "--he"}).out, "--help\thelp for list\n:4\n");
  EXPECT_EQ(tree.run({"__complete", "-h", ""}).out.rfind("help\t", 0), 0u);
  EXPECT_EQ(tree.run({"help"}).out.find("__complete"), std::string::npos);
}

}  // namespace
}  // namespace vorl::cmd
