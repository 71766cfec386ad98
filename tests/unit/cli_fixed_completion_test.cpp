/*
 * Completes from a fixed list: values starting with the typed text are offered in list order, with
 * file completion turned off.
 */
#include "cli/fixed_completion.h"

#include <gtest/gtest.h>

#include "cmd/command.h"

namespace vorl::cli {
namespace {

TEST(CompleteFixed, OffersValuesWithTheTypedPrefixInOrder) {
  cmd::Command command("list", "List");
  const cmd::CompletionFunc complete = completeFixed({"open", "closed", "all"});
  // Matching is case-sensitive: "O" finds nothing although "open" is listed. No match still
  // returns the same directive.
  const struct {
    const char* typed;
    std::vector<std::string> want;
  } cases[] = {
      {"", {"open", "closed", "all"}},
      {"c", {"closed"}},
      {"open", {"open"}},
      {"O", {}},
      {"x", {}},
  };
  for (const auto& c : cases) {
    const cmd::Completion got = complete(command, {}, c.typed);
    EXPECT_EQ(got.candidates, c.want) << c.typed;
    EXPECT_EQ(got.directive, cmd::DirectiveNoFileComp) << c.typed;
  }
}

}  // namespace
}  // namespace vorl::cli
