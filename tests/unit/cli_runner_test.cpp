/*
 * Checks the pieces the command line runs on: strict number arguments, the refusal of --jq, the
 * notice printed under a paged listing, and the building of the command tree from tables. The
 * first three are called directly with plain values and compared with exact text or with no value.
 * The tree tests feed tables to addCommands, walk the result with collectPaths, and compare the
 * sorted paths, so the order of registration drops out. Failures are read through errorOf, which
 * turns a thrown error into its message.
 */
#include "cli/core/runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

#include "cli/root.h"
#include "cli/core/tree.h"
#include "cli/core/validators.h"
#include "error_of.h"
#include "fake_transport.h"

namespace vorl::cli {
namespace {

using vorl::testing::errorOf;

// The text is validated as a number but handed back unchanged, so "007" keeps its zeros. Signs,
// blanks and path pieces such as ".." count as bad syntax, while twenty nines are all digits and
// fail only for exceeding the 64-bit range.
TEST(CheckedNumber, DigitsOnlyAndSentAsTyped) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"7", "7"},
      {"007", "007"},
      {"..", "invalid issue number: parsing \"..\": invalid syntax"},
      {"1/../..", "invalid issue number: parsing \"1/../..\": invalid syntax"},
      {"-1", "invalid issue number: parsing \"-1\": invalid syntax"},
      {"+1", "invalid issue number: parsing \"+1\": invalid syntax"},
      {"", "invalid issue number: parsing \"\": invalid syntax"},
      {" 1", "invalid issue number: parsing \" 1\": invalid syntax"},
      {"99999999999999999999", "invalid issue number: parsing \"99999999999999999999\": value out of range"},
  };
  for (const auto& c : cases) {
    std::string got;
    const std::string error = errorOf([&] { got = checkedNumber(c.in, "issue number"); });
    // errorOf yields "(no error)" when nothing was thrown, which lets the single `want` column
    // hold either the returned text or the message.
    EXPECT_EQ(error == "(no error)" ? got : error, c.want) << c.in;
  }
  EXPECT_EQ(errorOf([] { numberArg("comment id")("x"); }), "invalid comment id: parsing \"x\": invalid syntax");
}

// ServerAnswer accepts --jq only together with --json, None refuses it even when --json is given,
// and Always accepts it alone. Without --jq there is nothing to refuse, whatever the rule.
TEST(JqRefusal, ByTheDeclaredRule) {
  const std::string addJSON = "--jq filters JSON output: add --json (or use it with `vorl api`)";
  const std::string none = "--jq filters JSON output: label create prints none";
  const struct {
    JsonRule rule;
    bool json, jq;
    std::optional<std::string> want;
  } cases[] = {
      {JsonRule::ServerAnswer, false, false, std::nullopt}, {JsonRule::ServerAnswer, true, true, std::nullopt},
      {JsonRule::ServerAnswer, false, true, addJSON},       {JsonRule::None, true, false, std::nullopt},
      {JsonRule::None, true, true, none},                   {JsonRule::None, false, true, none},
      {JsonRule::Always, false, true, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jqRefusal(c.rule, c.json, c.jq, "label create"), c.want) << static_cast<int>(c.rule) << c.json << c.jq;
  }
}

// With 25 rows on page 2 of 75 and a limit of 60, neither the limit (row 61) nor the count (row
// 26) gives the right start. The last page has to be counted back from the total: 75 - 25 + 1 =
// 51. A page with more to follow counts forward by its own size: (2 - 1) * 50 + 1 = 51, up to 100.
TEST(PageNotice, SaysWhichRowsShowAndNamesACapOnlyWhenMoreFollow) {
  const std::string next = "<https://f/x?page=3>; rel=\"next\", <https://f/x?page=1>; rel=\"prev\"";
  const std::string last = "<https://f/x?page=1>; rel=\"prev\"";
  const struct {
    int64_t page, limit, count, total;
    std::string link;
    std::optional<std::string> want;
  } cases[] = {
      // The server's cap of 50 over 75 items: the second page holds the last 25.
      {2, 60, 25, 75, last, "showing 51\u201375 of 75\n"},
      {2, 60, 25, 75, "", "showing 51\u201375 of 75\n"},
      {1, 60, 50, 75, "<https://f/x?page=2>; rel=\"next\"", "showing 1\u201350 of 75: the server returns at most 50 per page\n"},
      {2, 60, 50, 175, next, "showing 51\u2013100 of 175: the server returns at most 50 per page\n"},
      {1, 60, 50, 175, "", "showing 1\u201350 of 175: the server returns at most 50 per page\n"},
      // As asked: a full page, a last page at the size asked, everything on the first page.
      {2, 20, 20, 75, next, std::nullopt},
      {3, 30, 10, 70, last, std::nullopt},
      {3, 30, 10, 70, "", std::nullopt},
      {1, 60, 12, 12, "", std::nullopt},
      // Nothing to go by: no items, no total.
      {2, 60, 0, 75, "", std::nullopt},
      {2, 60, 25, -1, "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pageNotice(c.page, c.limit, c.count, c.total, c.link), c.want)
        << c.page << " " << c.limit << " " << c.count << " " << c.total << " " << c.link;
  }
}

/// Every command path of the tree below `c`, with its short text.
void collectPaths(const cmd::Command& c, std::vector<std::string>& into) {
  for (const auto& child : c.commands()) {
    into.push_back(child->commandPath() + ": " + child->shortText);
    collectPaths(*child, into);
  }
}

TEST(CommandTree, TheTablesBuildTheSameTreeInAnyOrder) {
  Session session;
  std::vector<CommandTable> tables = commandTables();
  cmd::Command forward("vorl", "");
  addCommands(forward, session, tables);
  std::reverse(tables.begin(), tables.end());
  // Reversing the entries inside each table as well as the tables themselves puts sub-commands
  // ahead of the groups they belong to, so addCommands can't rely on a parent having been added
  // first.
  for (auto& table : tables) std::reverse(table.begin(), table.end());
  cmd::Command backward("vorl", "");
  addCommands(backward, session, tables);
  std::vector<std::string> a, b;
  collectPaths(forward, a);
  collectPaths(backward, b);
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
  // Two empty trees would compare equal too; the lower bound makes sure there was something to
  // compare.
  EXPECT_GT(a.size(), 50u);
}

TEST(CommandTree, RefusesACommandWithoutAJsonRuleOrAParent) {
  Session session;
  cmd::Command root("vorl", "");
  // The empty parent path puts "x" directly under the root, which is why the message says "under
  // vorl". Its .json field is left out on purpose, as that is the omission being refused.
  const CommandTable undeclared{
      command("", CommandDecl<>{.use = "x", .shortText = "", .run = [](Context&, const NoOptions&, const Args&) {}})};
  EXPECT_EQ(errorOf([&] { addCommands(root, session, {undeclared}); }),
            "command \"x\" under vorl declares no --json rule");
  // This entry does declare a JSON rule, so the unknown parent "nowhere" is the only reason left
  // to refuse it.
  const CommandTable orphan{command("nowhere", CommandDecl<>{.use = "y",
                                                             .shortText = "",
                                                             .json = JsonRule::None,
                                                             .run = [](Context&, const NoOptions&, const Args&) {}})};
  EXPECT_EQ(errorOf([&] { addCommands(root, session, {orphan}); }), "no command group \"nowhere\" for \"y\"");
}

}  // namespace
}  // namespace vorl::cli
