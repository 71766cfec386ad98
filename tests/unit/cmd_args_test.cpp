/*
 * Checks the rules on how many arguments a command takes, first alone and then within a full run.
 * Alone, a rule's check is called with a command and a list and throws base::Error on refusal.
 * Within a run, the same messages must reach the error stream after "Error: ", with status 1 and
 * no handler called.
 */
#include "cmd/args.h"

#include <gtest/gtest.h>

#include "cmd_test_tree.h"

namespace vorl::cmd {
namespace {

TEST(CmdArgs, RulesAndTheirMessages) {
  Command cmd("show <number>", "");
  // The table points to these lists, so they have to outlive it.
  const std::vector<std::string> none, one = {"a"}, two = {"a", "b"}, three = {"a", "b", "c"};
  const struct {
    Args rule;
    const std::vector<std::string>* args;
    std::string error;  // "" when accepted
  } cases[] = {
      {Args::any(), &three, ""},
      {Args::none(), &none, ""},
      {Args::none(), &two, R"(unknown command "a" for "show")"},
      {Args::exactly(1), &one, ""},
      {Args::exactly(1), &none, "accepts 1 arg(s), received 0"},
      {Args::exactly(2), &three, "accepts 2 arg(s), received 3"},
      {Args::atLeast(2), &two, ""},
      {Args::atLeast(2), &one, "requires at least 2 arg(s), only received 1"},
      {Args::atMost(1), &one, ""},
      {Args::atMost(1), &two, "accepts at most 1 arg(s), received 2"},
  };
  for (const auto& c : cases) {
    std::string got;
    try {
      c.rule.check(cmd, *c.args);
    } catch (const base::Error& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.error) << c.args->size() << " args, want " << c.error;
  }
}

TEST(CmdArgs, CheckedBeforeTheHandlerWithTheCommandPath) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"issue", "create", "x y"}, "Error: unknown command \"x y\" for \"app issue create\"\n"},
      {{"issue", "7", "8"}, "Error: accepts at most 1 arg(s), received 2\n"},
      {{"issue", "show"}, "Error: accepts 1 arg(s), received 0\n"},
      {{"label", "add", "1"}, "Error: requires at least 2 arg(s), only received 1\n"},
  };
  for (const auto& c : cases) {
    // A new tree for each case keeps `ran` from carrying over a handler recorded by an earlier
    // run.
    testing::TestTree tree;
    const auto result = tree.run(c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(tree.ran, nullptr) << "handler must not run";
  }
}

}  // namespace
}  // namespace vorl::cmd
