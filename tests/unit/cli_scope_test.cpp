/*
 * Takes the text of a -R flag apart into a forge and an owner/name pair, and checks which texts
 * are refused. Accepted forms are compared field by field, and refused ones by a single message
 * that quotes the text as typed.
 */
#include "cli/core/scope.h"

#include <gtest/gtest.h>

#include "error_of.h"

namespace vorl::cli {
namespace {

// The forms -R takes, taken apart without asking anyone (a host here has a dot, so no
// registered instance is looked up).
TEST(RepoFlag, OwnerNameAHostOrAWebAddress) {
  // An empty forge means that no host was given. Otherwise it keeps the port and the scheme as
  // typed, while a trailing slash and a ".git" ending are dropped from the name.
  const struct {
    std::string text, forge, owner, name;
  } cases[] = {
      {"team/tool", "", "team", "tool"},
      {"forge.example.org/team/tool", "forge.example.org", "team", "tool"},
      {"forge.example.org:8443/team/tool", "forge.example.org:8443", "team", "tool"},
      {"https://forge.example.org/team/tool", "https://forge.example.org", "team", "tool"},
      {"https://forge.example.org/team/tool/", "https://forge.example.org", "team", "tool"},
      {"https://forge.example.org/team/tool.git", "https://forge.example.org", "team", "tool"},
      {"http://localhost/team/tool", "http://localhost", "team", "tool"},
  };
  for (const auto& c : cases) {
    const RepoFlag flag = checkedRepoFlag(c.text);
    EXPECT_EQ(flag.forge, c.forge) << c.text;
    EXPECT_EQ(flag.ref.owner, c.owner) << c.text;
    EXPECT_EQ(flag.ref.name, c.name) << c.text;
  }
}

TEST(RepoFlag, AnythingElseIsRefused) {
  // The loop variable is a std::string, not the literal's pointer, so that the expected message
  // can be joined with +. The texts cover too few or too many segments, empty ones, a blank in the
  // name and a scheme other than http or https.
  for (const std::string text : {"tool", "team/", "/team/tool", "forge.example.org/team/tool/x",
                                 "forge.example.org//tool", "https://forge.example.org/tool", "https://team/tool/x/y",
                                 "forge.example.org/team/a b", "ssh://forge.example.org/team/tool"}) {
    EXPECT_EQ(errorOf([&] { checkedRepoFlag(text); }), "invalid --repo \"" + text + "\": expected [HOST/]OWNER/NAME")
        << text;
  }
}

}  // namespace
}  // namespace vorl::cli
