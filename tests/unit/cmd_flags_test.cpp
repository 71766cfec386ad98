/*
 * Runs whole command lines through the command library and compares the exit status, the captured
 * streams and the flag values that the handler would see. Most tests loop over a table and build a
 * new TestTree for each row, so no flag state passes between rows. TestTree::run clears its
 * streams and its record, executes the root, and leaves the command whose handler ran in tree.ran
 * and its positionals in tree.ranArgs. Tests about resetting between runs execute the same tree or
 * root repeatedly instead. Those that need bound variables, validators or a digit shorthand set up
 * their own commands, with local variables that must outlive each execute call.
 */
#include "cmd/flags.h"

#include <gtest/gtest.h>

#include "cmd_test_tree.h"

#include <sstream>
#include <tuple>

#include "base/error.h"

namespace vorl::cmd {
namespace {

using testing::TestTree;

// The comma goes in once s has content, so {"a", "b"} gives "[a,b]" and an empty vector gives
// "[]".
std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : ",") + x;
  return "[" + s + "]";
}

// Every accepted flag form, read back through the handler's view of the flags.
TEST(CmdFlags, AcceptedForms) {
  // Every row spells out all the values, so a flag that disturbs another one is caught too. In
  // "-ygl5" the booleans y and g take no value, so reading goes on to l, which takes the rest of
  // the word, 5. List values split at commas and add up across spellings: "a,b", then "c", then
  // "d" gives [a,b,c,d]. After "--" even "-g" is a positional, and so is a lone "-".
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
    // The getters below dereference ran, which run() sets to null and a handler fills in, so the
    // test has to stop here when no handler ran.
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
  // Here err is the whole of stderr. A missing value for a shorthand is reported by its letter
  // ('l' in -l), but a bad value is reported under the long name, even for "-l 5x". "--limit="
  // does supply a value, the empty one, so it fails as a bad integer and not as a missing
  // argument. One past INT64_MAX has its own message, separate from text that is not a number.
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
    // In "-yx" the y is a valid flag, yet the bad x after it still keeps the handler from running.
    EXPECT_EQ(tree.ran, nullptr) << join(c.args);
  }
}

// A word that reads as a negative number or quantity is an argument ("reaction add 5 -1",
// "time add 5 -10m"), unless the command has a flag of that shorthand.
TEST(CmdFlags, NegativeNumbersArePositionalsWithoutDigitShorthands) {
  // The character right after the dash decides: with a digit there the word is a positional, even
  // "-1x" or "-10m". "issue -7" also shows that such a word fills the optional [number] argument
  // and is not looked up as a sub-command.
  const struct {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{"label", "add", "5", "-1"}, "app label add | 5 -1"},
      {{"label", "add", "-1", "5"}, "app label add | -1 5"},
      {{"label", "add", "5", "-1", "-20", "-0.5", "-10m", "-1x"}, "app label add | 5 -1 -20 -0.5 -10m -1x"},
      {{"issue", "list", "-y", "-3"}, "app issue list | -3"},
      {{"issue", "-7"}, "app issue | -7"},
  };
  for (const auto& c : cases) {
    TestTree tree;
    const auto result = tree.run(c.args);
    EXPECT_EQ(result.status, 0) << join(c.args) << ": " << result.err;
    EXPECT_EQ(tree.ranSummary(), c.want) << join(c.args);
  }
  // A dot or a letter after the dash makes the word a shorthand group, whatever digits follow, so
  // "-.5" is refused although "-0.5" is accepted above.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } refused[] = {
      {{"label", "add", "5", "-.5"}, "Error: unknown shorthand flag: '.' in -.5\n"},
      {{"label", "add", "5", "-x1"}, "Error: unknown shorthand flag: 'x' in -x1\n"},
  };
  for (const auto& c : refused) {
    TestTree tree;
    EXPECT_EQ(tree.run(c.args).err, c.err) << join(c.args);
  }

  // With a flag of shorthand 1, "-1" is that flag; "-2" is still a number.
  Command root("app", "");
  Command& add = root.addCommand(std::make_unique<Command>("add <n>...", ""));
  bool one = false;
  std::vector<std::string> seen;
  // The flag writes through this pointer during execute, and the handler below captures seen by
  // reference, so both locals must still be alive when the root runs.
  add.flags().boolVar(&one, "one", '1', false, "");
  add.run = [&](Command&, const std::vector<std::string>& args) { seen = args; };
  std::ostringstream out, err;
  root.setOut(out);
  root.setErr(err);
  ASSERT_EQ(root.execute({"add", "5", "-1", "-2"}), 0) << err.str();
  EXPECT_TRUE(one);
  EXPECT_EQ(join(seen), "[5,-2]");
}

// changed() reports whether the flag was on the line, not whether its value differs from the
// default or is non-empty. Both runs use one tree and so the same list command; the second run
// finding "open" again shows that execute puts the values back first.
TEST(CmdFlags, ChangedEvenWithEmptyValueAndResetBetweenRuns) {
  TestTree tree;
  ASSERT_EQ(tree.run({"issue", "list", "--state="}).status, 0);
  EXPECT_TRUE(tree.ran->changed("state"));
  EXPECT_FALSE(tree.ran->changed("limit"));
  ASSERT_EQ(tree.run({"issue", "list"}).status, 0);
  EXPECT_FALSE(tree.ran->changed("state"));
  EXPECT_EQ(tree.ran->getString("state"), "open");
}

// A bound optional list tells "not given" from "given empty" and accumulates repeated values.
TEST(CmdFlags, OptionalListIsEmptyOnlyWhenNotGiven) {
  TestTree tree;
  // Added straight to the root, so it lacks the recording handler that TestTree gives its own
  // commands. It needs its own run function, and tree.ran stays null for it; the results are read
  // from labels instead.
  Command& edit = tree.root.addCommand(std::make_unique<Command>("edit", "Edit"));
  std::optional<std::vector<std::string>> labels;
  edit.flags().optionalStringListVar(&labels, "label", 0, "label names");
  edit.run = [](Command&, const std::vector<std::string>&) {};
  // The rows share one tree and depend on their order: the last repeats the first, but after a run
  // that left [a,b,c] in the variable.
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> want;
  } cases[] = {
      {{"edit"}, std::nullopt},
      {{"edit", "--label="}, "[]"},
      {{"edit", "--label", "a,b", "--label", "c"}, "[a,b,c]"},
      {{"edit"}, std::nullopt},  // nothing left over from the run before
  };
  for (const auto& c : cases) {
    ASSERT_EQ(tree.run(c.args).status, 0) << join(c.args);
    // An unset optional maps to nullopt and a set but empty list to "[]", so the two cannot pass
    // for each other.
    EXPECT_EQ(labels ? std::optional<std::string>(join(*labels)) : std::nullopt, c.want) << join(c.args);
  }
}

TEST(CmdFlags, PersistentFlagsAreInheritedAnywhereOnTheLine) {
  TestTree tree;
  // Each flag stands at a different depth: --color before any command, -R after issue, which
  // defines it, and --json after the leaf. All are then read through the list command, which
  // defines none of them.
  ASSERT_EQ(tree.run({"--color", "never", "issue", "-R", "o/r", "list", "--json"}).status, 0);
  EXPECT_EQ(tree.ranSummary(), "app issue list |");
  EXPECT_EQ(tree.ran->getString("color"), "never");
  EXPECT_TRUE(tree.ran->getBool("json"));
  EXPECT_EQ(tree.ran->getString("repo"), "o/r");
  // Persistent flags of a sibling branch are not visible.
  EXPECT_EQ(tree.run({"label", "add", "1", "x", "--repo", "o/r"}).err, "Error: unknown flag: --repo\n");
}

// A misspelt name or a getter of the wrong type raises an error and does not quietly return a
// default, for changed() as well as for the value getters.
TEST(CmdFlags, ReadingUndefinedOrMistypedFlagThrows) {
  TestTree tree;
  ASSERT_EQ(tree.run({"issue", "list"}).status, 0);
  EXPECT_THROW(tree.ran->getBool("nosuch"), base::Error);
  EXPECT_THROW(tree.ran->getString("limit"), base::Error);
  EXPECT_THROW(tree.ran->changed("nosuch"), base::Error);
}

// Long names and shorthands must each be unique within a set, whatever the type. The first
// redefinition reuses "yes" as a string without a shorthand (0), the second reuses only 'y' under
// a new long name.
TEST(CmdFlags, RedefinitionIsAProgrammingError) {
  FlagSet set;
  set.boolFlag("yes", 'y', false, "");
  EXPECT_THROW(set.stringFlag("yes", 0, "", ""), base::Error);
  EXPECT_THROW(set.intFlag("other", 'y', 0, ""), base::Error);
}

// Being given is what counts, not being non-empty: -t "" satisfies title, and the last row passes
// with both values empty. Several missing flags are reported together in one line.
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

TEST(CmdFlags, AFlagGivenWithOneItExcludesIsAnError) {
  // The first two rows show that the order on the line does not matter, and the third that
  // --yes=false does not clash with --json.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--json", "issue", "list", "--yes"}, "Error: --yes cannot be used with --json\n"},
      {{"issue", "list", "-y", "--json"}, "Error: --yes cannot be used with --json\n"},
      {{"--json", "issue", "list", "--yes=false"}, ""},
      {{"issue", "list", "--yes"}, ""},
  };
  for (const auto& c : cases) {
    TestTree tree;
    // The exclusion is set on list's own flag but names one inherited from the root. It changes
    // the tree, so it has to be in place before run().
    tree.root.findChild("issue")->findChild("list")->flags().find("yes")->excludes = {"json"};
    const auto result = tree.run(c.args);
    EXPECT_EQ(result.err, c.err) << join(c.args);
    EXPECT_EQ(result.status, c.err.empty() ? 0 : 1) << join(c.args);
  }
}

}  // namespace
}  // namespace vorl::cmd

namespace vorl::cmd {
namespace {

// Bound variables hold the default before a run, the parsed value after it, and go back to the
// default for the next run; the optional forms tell "given empty" from "not given".
TEST(CmdFlags, BoundVariables) {
  // The variables start with values unlike their flags' defaults (true against false, "x" against
  // "anon", 0 against 3, one stale tag against none). The check before the first execute therefore
  // proves that binding itself writes the defaults.
  Command root("app", "");
  bool on = true;
  std::string name = "x";
  int64_t count = 0;
  std::vector<std::string> tags{"stale"};
  std::optional<std::string> note;
  std::optional<bool> flagged;
  auto& leaf = root.addCommand(std::make_unique<Command>("leaf", ""));
  leaf.flags().boolVar(&on, "on", 0, false, "");
  leaf.flags().stringVar(&name, "name", 'n', "anon", "");
  leaf.flags().intVar(&count, "count", 0, 3, "");
  leaf.flags().stringListVar(&tags, "tag", 0, "");
  leaf.flags().optionalStringVar(&note, "note", 0, "");
  leaf.flags().optionalBoolVar(&flagged, "flagged", 0, "");
  EXPECT_EQ(std::make_tuple(on, name, count, tags.size()), std::make_tuple(false, std::string("anon"), int64_t{3}, 0u));

  std::vector<std::string> seen;
  // Records the variables as they stand while the handler runs, one string per run. An absent
  // optional prints as "-", a note given as empty as "[]", and a flagged value of false as "0".
  leaf.run = [&](Command&, const std::vector<std::string>&) {
    seen.push_back(std::to_string(on) + "|" + name + "|" + std::to_string(count) + "|" + std::to_string(tags.size()) +
                   "|" + (note ? "[" + *note + "]" : "-") + "|" + (flagged ? std::to_string(*flagged) : "-"));
  };
  std::ostringstream out, err;
  root.setOut(out);
  root.setErr(err);
  EXPECT_EQ(root.execute({"leaf", "--on", "-n", "bo", "--count=9", "--tag", "a,b", "--tag", "c", "--note", "",
                          "--flagged=false"}),
            0);
  EXPECT_EQ(root.execute({"leaf"}), 0);
  // The 3 in the first string is the tag count: "a,b" gives two and "c" one. The second run passes
  // no flags and gets back each default, with both optionals unset.
  EXPECT_EQ(seen, (std::vector<std::string>{"1|bo|9|3|[]|0", "0|anon|3|0|-|-"}));
}

// Argument validators run after the count rule and before the handler, by position.
TEST(CmdArgs, ValidatorsCheckEachPositionBeforeTheHandler) {
  Command root("app", "");
  auto& leaf = root.addCommand(std::make_unique<Command>("leaf", ""));
  bool ran = false;
  leaf.args = Args::atMost(2);
  // The index in this vector is the argument's position, and a null entry leaves that position
  // unchecked, so "anything" passes as the first argument.
  leaf.argValidators = {nullptr, [](const std::string& a) {
                          if (a != "ok") throw base::Error("bad second argument " + a);
                        }};
  leaf.run = [&](Command&, const std::vector<std::string>&) { ran = true; };
  std::ostringstream out, err;
  root.setOut(out);
  root.setErr(err);
  EXPECT_EQ(root.execute({"leaf", "anything", "nope"}), 1);
  EXPECT_EQ(err.str(), "Error: bad second argument nope\n");
  // Nothing sets ran back to false, so this check must come before the successful runs below.
  EXPECT_FALSE(ran);
  EXPECT_EQ(root.execute({"leaf", "x", "ok"}), 0);
  // With one argument there is no second position to check, so its validator does not reject the
  // call.
  EXPECT_EQ(root.execute({"leaf", "x"}), 0);
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace vorl::cmd
