/*
 * Checks two decisions made on the raw argument list: whether the program's own name stands for a
 * list command, and whether the call asks for shell completion.
 */
#include "cli/root.h"

#include <gtest/gtest.h>

namespace vorl::cli {
namespace {

using Args = std::vector<std::string>;

TEST(DispatchArgs, RewritesByInvocationName) {
  // The last path component is compared exactly, after at most one "git-" prefix, so "GIT-prs" and
  // "git-git-prs" stay unchanged. A trailing slash is ignored. On a match the two command words
  // are inserted after the program name, which itself is kept as given.
  const struct {
    Args in, want;
  } cases[] = {
      {{}, {}},
      {{"vorl", "issue", "list"}, {"vorl", "issue", "list"}},
      {{"git-vorl", "remote"}, {"git-vorl", "remote"}},
      {{"prs", "--state", "all"}, {"prs", "pr", "list", "--state", "all"}},
      {{"git-prs", "--state", "all"}, {"git-prs", "pr", "list", "--state", "all"}},
      {{"issues", "-h"}, {"issues", "issue", "list", "-h"}},
      {{"/opt/bin/git-issues"}, {"/opt/bin/git-issues", "issue", "list"}},
      {{"/usr/local/bin/prs", "--json"}, {"/usr/local/bin/prs", "pr", "list", "--json"}},
      {{"GIT-prs", "x"}, {"GIT-prs", "x"}},
      {{"prs2"}, {"prs2"}},
      {{"git-"}, {"git-"}},
      {{"git-git-prs"}, {"git-git-prs"}},
      {{"bin/prs/"}, {"bin/prs/", "pr", "list"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dispatchArgs(c.in), c.want) << (c.in.empty() ? "<empty>" : c.in[0]);
  }
}

TEST(AsksCompletion, AnyArgumentAfterTheProgramName) {
  // The search starts after the program name and accepts the word at any later position, but it
  // must be the whole argument: "x__complete" does not count.
  const struct {
    Args in;
    bool want;
  } cases[] = {
      {{}, false},
      {{"__complete"}, false},  // the program's own name
      {{"vorl", "__complete", "issue", ""}, true},
      {{"vorl", "issue", "list", "__complete"}, true},
      {{"vorl", "__completeNoDesc", "pr", ""}, true},
      {{"vorl", "__complete2"}, false},
      {{"vorl", "--title", "x__complete"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(asksCompletion(c.in), c.want) << ::testing::PrintToString(c.in);
}

}  // namespace
}  // namespace vorl::cli
