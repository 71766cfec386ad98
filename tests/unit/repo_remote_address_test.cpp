#include "repo/remote_address.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error.h"

namespace vorl::repo {
namespace {

TEST(ClassifyGitAddress, AsGitReadsIt) {
  const auto https = GitTransport::Https;
  const auto ssh = GitTransport::Ssh;
  const auto other = GitTransport::Other;
  const struct {
    std::string address;
    GitTransport transport;
    std::string host;
  } cases[] = {
      {"https://forge.example/team/tool.git", https, "forge.example"},
      {"https://alice@Forge.Example:8443/team/tool.git", https, "Forge.Example"},
      {"ssh://git@forge.example:2222/team/tool.git", ssh, "forge.example"},
      {"git+ssh://forge.example/team/tool.git", ssh, "forge.example"},
      {"git@forge.example:team/tool.git", ssh, "forge.example"},
      {"forge.example:team/tool.git", ssh, "forge.example"},
      {"a@b@forge.example:team/tool.git", ssh, "forge.example"},
      {"http://forge.example/team/tool.git", other, ""},
      {"HTTPS://forge.example/team/tool.git", other, ""},  // git looks for a helper "HTTPS"
      {"git://forge.example/team/tool.git", other, ""},
      {"file:///home/alice/private-work", other, ""},
      {"../private-work", other, ""},
      {"/srv/git/tool.git", other, ""},
      {"./x@forge.example:team/tool.git", other, ""},  // "/" before ":": a local path
      {"ext::sh -c touch% /tmp/x", other, ""},
      {"https::forge.example/team/tool.git", other, ""},  // a remote helper's address
      {"--upload-pack=touch x;", other, ""},
      {"-oProxyCommand=x:team/tool.git", other, ""},
      {"git@[::1]:team/tool.git", other, ""},
      {"https:///team/tool.git", other, ""},
      {"", other, ""},
  };
  for (const auto& c : cases) {
    const GitAddress got = classifyGitAddress(c.address);
    EXPECT_EQ(got.transport, c.transport) << c.address;
    EXPECT_EQ(got.host, c.host) << c.address;
  }
}

TEST(CheckFetchAddress, OnlyHttpsOrTheForksSshOnItsForge) {
  const std::vector<std::string> hosts = {"forge.example", "Forge.example", ""};
  const std::string https = "only https addresses on forge.example are fetched from";
  const std::string either = "only https or ssh addresses on forge.example are fetched from";
  const struct {
    std::string address;
    bool sshToo;
    std::string refusal;  // empty: fetched from
  } cases[] = {
      {"https://forge.example/team/tool.git", false, ""},
      {"https://FORGE.example:443/team/tool.git", false, ""},
      {"git@forge.example:team/tool.git", true, ""},
      {"ssh://git@forge.example:2222/team/tool.git", true, ""},
      {"git@forge.example:team/tool.git", false, https},
      {"https://elsewhere.example/team/tool.git", true, either},
      {"git@elsewhere.example:team/tool.git", true, either},
      {"http://forge.example/team/tool.git", true, either},
      {"../private-work", false, https},
      {"file:///home/alice/private-work", false, https},
  };
  for (const auto& c : cases) {
    std::string got;
    try {
      checkFetchAddress(c.address, hosts, c.sshToo);
    } catch (const base::Error& e) {
      got = e.what();
    }
    const std::string want = c.refusal.empty() ? "" : "refusing to fetch from \"" + c.address + "\": " + c.refusal;
    EXPECT_EQ(got, want) << c.address;
  }
}

}  // namespace
}  // namespace vorl::repo
