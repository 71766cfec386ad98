#include "repo/repo.h"

#include <gtest/gtest.h>

#include "base/error.h"

namespace vorl::repo {
namespace {

TEST(ParseRemoteURL, Coordinates) {
  const struct {
    std::string raw, host, owner, name;
  } cases[] = {
      {"https://forge.example/team/tool", "forge.example", "team", "tool"},
      {"https://forge.example/team/tool.git", "forge.example", "team", "tool"},
      {"https://forge.example:8443/team/tool.git", "forge.example", "team", "tool"},
      {"git@forge.example:team/tool.git", "forge.example", "team", "tool"},
      {"git@forge.example:/team/tool.git", "forge.example", "team", "tool"},
      {"ssh://git@forge.example:2222/team/tool.git", "forge.example", "team", "tool"},
      {"git://forge.example/team/tool.git", "forge.example", "team", "tool"},
      {"https://forge.example/group/sub/tool.git", "forge.example", "group", "sub/tool"},
      {"https://forge.example/team/tool/", "forge.example", "team", "tool/"},
      {"https://forge.example/team/tool.git.git", "forge.example", "team", "tool.git"},
      {"/srv/git/team/tool.git", "", "srv", "git/team/tool"},
      {"  https://forge.example/team/tool.git\n", "forge.example", "team", "tool"},
      {"https://[::1]:3000/team/tool.git", "::1", "team", "tool"},
      {"ssh://git@[2001:db8::1]/team/tool", "2001:db8::1", "team", "tool"},
      {"https://forge.example/team/my%20tool.git", "forge.example", "team", "my tool"},
      {"https://forge.example/team/tool.git?x=1#frag", "forge.example", "team", "tool"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    const Info info = parseRemoteURL(c.raw);
    EXPECT_EQ(info.Host, c.host);
    EXPECT_EQ(info.Owner, c.owner);
    EXPECT_EQ(info.Name, c.name);
  }
}

TEST(ParseRemoteURL, Failures) {
  const struct {
    std::string raw, want;
  } cases[] = {
      {"host:team/tool.git", "cannot parse owner/repo from \"\""},
      {"1host:team/tool.git", "parse \"1host:team/tool.git\": first path segment in URL cannot contain colon"},
      {"git@forge.example/team/tool", "unrecognised SSH remote: git@forge.example/team/tool"},
      {"https://forge.example/tool.git", "cannot parse owner/repo from \"tool\""},
      {"https://forge.example/team/", "cannot parse owner/repo from \"team/\""},
      {"", "cannot parse owner/repo from \"\""},
      {"https://forge.example/team/%zz", "parse \"https://forge.example/team/%zz\": invalid URL escape \"%zz\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    try {
      parseRemoteURL(c.raw);
      ADD_FAILURE() << "no error";
    } catch (const base::Error& e) {
      EXPECT_EQ(std::string(e.what()), c.want);
    }
  }
}

TEST(Info, Addresses) {
  const Info info{"forge.example", "team", "sub/tool"};
  EXPECT_EQ(info.apiURL(), "https://forge.example/api/v1");
  EXPECT_EQ(info.url(), "https://forge.example/team/sub/tool");
}

}  // namespace
}  // namespace vorl::repo
