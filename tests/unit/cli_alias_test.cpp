#include "cli/alias/alias_expansion.h"

#include <gtest/gtest.h>

#include "error_of.h"

namespace vorl::cli {
namespace {

TEST(AliasExpansion, WordsPlaceholdersAndTheRest) {
  const struct {
    std::string expansion;
    std::vector<std::string> args, want;
  } cases[] = {
      {"pr checkout", {"4"}, {"pr", "checkout", "4"}},
      {"issue list --state all", {"--limit", "3"}, {"issue", "list", "--state", "all", "--limit", "3"}},
      {R"(issue create --title "Crash on $1" --no-edit)", {"start"},
       {"issue", "create", "--title", "Crash on start", "--no-edit"}},
      {"api repos/$2/issues --jq $1", {".[0].title", "team/tool", "-i"},
       {"api", "repos/team/tool/issues", "--jq", ".[0].title", "-i"}},
      {"issue comment create $1 --body $1", {"7"}, {"issue", "comment", "create", "7", "--body", "7"}},
      {"api '$1' \\$2 $ $x $0", {"a", "b"}, {"api", "$1", "$2", "$", "$x", "$0", "a", "b"}},
      {"api --jq $1", {"a b; $HOME"}, {"api", "--jq", "a b; $HOME"}},
      {"issue list $10", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"},
       {"issue", "list", "ten", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
  };
  for (const auto& c : cases) EXPECT_EQ(expandAlias("x", c.expansion, c.args), c.want) << c.expansion;
}

TEST(AliasExpansion, Refusals) {
  EXPECT_EQ(errorOf([] { expandAlias("bug", "issue show $2", {"1"}); }), "alias bug: no argument for $2");
  EXPECT_EQ(errorOf([] { expandAlias("bug", "issue show 'x", {}); }), "alias bug: unterminated single quote");
}

TEST(AliasNames, CommandsAreNotShadowed) {
  cmd::Command root("vorl", "");
  root.addCommand(std::make_unique<cmd::Command>("issue", ""));
  auto& hidden = root.addCommand(std::make_unique<cmd::Command>("__complete", ""));
  hidden.hidden = true;
  EXPECT_EQ(errorOf([&] { checkAliasName(root, "issue"); }), "alias issue: name of a command");
  EXPECT_EQ(errorOf([&] { checkAliasName(root, "co"); }), "<no error>");
  EXPECT_EQ(errorOf([&] { checkAliasName(root, "2fa"); }),
            R"(invalid alias name "2fa": lower-case letters, digits and "-", starting with a letter)");
  EXPECT_EQ(errorOf([&] { checkExpansion(root, "issue list"); }), "<no error>");
  EXPECT_EQ(errorOf([&] { checkExpansion(root, "checkout 4"); }), R"(unknown command "checkout" for "vorl")");
  EXPECT_EQ(errorOf([&] { checkExpansion(root, "__complete x"); }), R"(unknown command "__complete" for "vorl")");
}

}  // namespace
}  // namespace vorl::cli
