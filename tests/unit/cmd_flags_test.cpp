#include "cmd/flags.h"

#include <gtest/gtest.h>

#include "cmd_test_tree.h"

namespace vorl::cmd {
namespace {

using testing::TestTree;

std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : ",") + x;
  return "[" + s + "]";
}

// Every accepted flag form, read back through the handler's view of the flags.
TEST(CmdFlags, AcceptedForms) {
  const struct {
    std::vector<std::string> args;
    std::string state;
    int64_t limit;
    std::string labels;
    bool yes, global;
    std::string positionals;
  } cases[] = {
      {{}, "open", 30, "[]", false, false, "[]"},
      {{"--state", "closed"}, "closed", 30, "[]", false, false, "[]"},
      {{"--state=closed"}, "closed", 30, "[]", false, false, "[]"},
      {{"--state="}, "", 30, "[]", false, false, "[]"},
      {{"-s", "all"}, "all", 30, "[]", false, false, "[]"},
      {{"-sall"}, "all", 30, "[]", false, false, "[]"},
      {{"-s=all"}, "all", 30, "[]", false, false, "[]"},
      {{"-y"}, "open", 30, "[]", true, false, "[]"},
      {{"-yg"}, "open", 30, "[]", true, true, "[]"},
      {{"-ygl", "5"}, "open", 5, "[]", true, true, "[]"},
      {{"-ygl5"}, "open", 5, "[]", true, true, "[]"},
      {{"--yes=false", "--global=true"}, "open", 30, "[]", false, true, "[]"},
      {{"--yes", "--yes=0"}, "open", 30, "[]", false, false, "[]"},
      {{"--limit", "-7"}, "open", -7, "[]", false, false, "[]"},
      {{"--limit=+12"}, "open", 12, "[]", false, false, "[]"},
      {{"--limit=9223372036854775807"}, "open", INT64_MAX, "[]", false, false, "[]"},
      {{"--limit=-9223372036854775808"}, "open", INT64_MIN, "[]", false, false, "[]"},
      {{"--labels", "a,b", "-L", "c", "--labels=d"}, "open", 30, "[a,b,c,d]", false, false, "[]"},
      {{"--labels="}, "open", 30, "[]", false, false, "[]"},
      {{"one", "-y", "two", "--state", "x", "three"}, "x", 30, "[]", true, false, "[one,two,three]"},
      {{"-y", "--", "-g", "--state=x"}, "open", 30, "[]", true, false, "[-g,--state=x]"},
      {{"-"}, "open", 30, "[]", false, false, "[-]"},
  };
  for (const auto& c : cases) {
    TestTree tree;
    std::vector<std::string> args = {"issue", "list"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = tree.run(args);
    const std::string where = join(c.args);
    ASSERT_EQ(result.status, 0) << where << ": " << result.err;
    ASSERT_NE(tree.ran, nullptr) << where;
    EXPECT_EQ(tree.ran->getString("state"), c.state) << where;
    EXPECT_EQ(tree.ran->getInt("limit"), c.limit) << where;
    EXPECT_EQ(join(tree.ran->getStringList("labels")), c.labels) << where;
    EXPECT_EQ(tree.ran->getBool("yes"), c.yes) << where;
    EXPECT_EQ(tree.ran->getBool("global"), c.global) << where;
    EXPECT_EQ(join(tree.ranArgs), c.positionals) << where;
  }
}

TEST(CmdFlags, RefusedFormsPrintOneErrorLine) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--foo"}, "Error: unknown flag: --foo\n"},
      {{"--foo=1"}, "Error: unknown flag: --foo\n"},
      {{"-x"}, "Error: unknown shorthand flag: 'x' in -x\n"},
      {{"-yx"}, "Error: unknown shorthand flag: 'x' in -yx\n"},
      {{"--limit"}, "Error: flag needs an argument: --limit\n"},
      {{"-l"}, "Error: flag needs an argument: 'l' in -l\n"},
      {{"--limit", "abc"}, "Error: invalid argument \"abc\" for \"--limit\" flag: not a decimal integer\n"},
      {{"--limit="}, "Error: invalid argument \"\" for \"--limit\" flag: not a decimal integer\n"},
      {{"-l", "5x"}, "Error: invalid argument \"5x\" for \"--limit\" flag: not a decimal integer\n"},
      {{"--limit=+-5"}, "Error: invalid argument \"+-5\" for \"--limit\" flag: not a decimal integer\n"},
      {{"--limit=9223372036854775808"},
       "Error: invalid argument \"9223372036854775808\" for \"--limit\" flag: value out of range\n"},
      {{"--yes=maybe"}, "Error: invalid argument \"maybe\" for \"--yes\" flag: not a boolean\n"},
      {{"---yes"}, "Error: bad flag syntax: ---yes\n"},
  };
  for (const auto& c : cases) {
    TestTree tree;
    std::vector<std::string> args = {"issue", "list"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = tree.run(args);
    EXPECT_EQ(result.status, 1) << join(c.args);
    EXPECT_EQ(result.err, c.err) << join(c.args);
    EXPECT_EQ(result.out, "") << join(c.args);
    EXPECT_EQ(tree.ran, nullptr) << join(c.args);
  }
}

TEST(CmdFlags, ChangedEvenWithEmptyValueAndResetBetweenRuns) {
  TestTree tree;
  ASSERT_EQ(tree.run({"issue", "list", "--state="}).status, 0);
  EXPECT_TRUE(tree.ran->changed("state"));
  EXPECT_FALSE(tree.ran->changed("limit"));
  ASSERT_EQ(tree.run({"issue", "list"}).status, 0);
  EXPECT_FALSE(tree.ran->changed("state"));
  EXPECT_EQ(tree.ran->getString("state"), "open");
}

// A list given with an empty value is a list of no names, which differs from a list not given.
TEST(CmdFlags, OptionalListIsEmptyUnlessGivenAndAccumulates) {
  FlagSet flags;
  std::optional<std::vector<std::string>> labels;
  flags.optionalStringListVar(&labels, "label", 0, "label names");
  EXPECT_FALSE(labels.has_value());
  flags.find("label")->set("");
  ASSERT_TRUE(labels.has_value());
  EXPECT_EQ(join(*labels), "[]");
  flags.find("label")->set("bug,docs");
  flags.find("label")->set("ui");
  EXPECT_EQ(join(*labels), "[bug,docs,ui]");
  flags.reset();
  EXPECT_FALSE(labels.has_value());
}

TEST(CmdFlags, PersistentFlagsAreInheritedAnywhereOnTheLine) {
  TestTree tree;
  ASSERT_EQ(tree.run({"--color", "never", "issue", "-R", "o/r", "list", "--json"}).status, 0);
  EXPECT_EQ(tree.ranSummary(), "app issue list |");
  EXPECT_EQ(tree.ran->getString("color"), "never");
  EXPECT_TRUE(tree.ran->getBool("json"));
  EXPECT_EQ(tree.ran->getString("repo"), "o/r");
  // Persistent flags of a sibling branch are not visible.
  EXPECT_EQ(tree.run({"label", "add", "1", "x", "--repo", "o/r"}).err, "Error: unknown flag: --repo\n");
}

TEST(CmdFlags, ReadingUndefinedOrMistypedFlagThrows) {
  TestTree tree;
  ASSERT_EQ(tree.run({"issue", "list"}).status, 0);
  EXPECT_THROW(tree.ran->getBool("nosuch"), base::Error);
  EXPECT_THROW(tree.ran->getString("limit"), base::Error);
  EXPECT_THROW(tree.ran->changed("nosuch"), base::Error);
}

TEST(CmdFlags, RedefinitionIsAProgrammingError) {
  FlagSet set;
  set.boolFlag("yes", 'y', false, "");
  EXPECT_THROW(set.stringFlag("yes", 0, "", ""), base::Error);
  EXPECT_THROW(set.intFlag("other", 'y', 0, ""), base::Error);
}

TEST(CmdFlags, RequiredFlagsListedInDefinitionOrder) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{}, 1, "Error: required flag(s) \"title\", \"body\" not set\n"},
      {{"--body", "b"}, 1, "Error: required flag(s) \"title\" not set\n"},
      {{"-t", ""}, 1, "Error: required flag(s) \"body\" not set\n"},
      {{"-t", "", "--body="}, 0, ""},
  };
  for (const auto& c : cases) {
    TestTree tree;
    std::vector<std::string> args = {"issue", "create"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = tree.run(args);
    EXPECT_EQ(result.status, c.status) << join(c.args);
    EXPECT_EQ(result.err, c.err) << join(c.args);
  }
}

}  // namespace
}  // namespace vorl::cmd
