// The remote URLs computed from one configuration read agree with git's own `remote get-url`.
#include "repo/url_rewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "git_sandbox.h"
#include "repo/git.h"
#include "repo/repo.h"

namespace vorl::repo {
namespace {

using testing::GitSandbox;

TEST(ConfigSnapshot, ParsesGitsNulSeparatedOutput) {
  using namespace std::string_literals;
  const ConfigSnapshot c = ConfigSnapshot::parse(
      "remote.Or.igin.url\nhttps://a/x\0vorl.token\0vorl.token\n  t=1 \0vorl.token\nline\nnext\0"s);
  ASSERT_EQ(c.entries().size(), 4u);
  EXPECT_EQ(c.entries()[0].first, "remote.Or.igin.url");
  EXPECT_EQ(c.entries()[1].second, "");
  EXPECT_EQ(c.get("vorl.token"), "line\nnext");  // the last value wins, trimmed
  EXPECT_EQ(c.all("vorl.token"), (std::vector<std::string>{"", "  t=1 ", "line\nnext"}));
  EXPECT_EQ(c.get("vorl.remote"), "");
}

// Each row is a set of `git config` writes in a fresh repository; the remote "Or.igin" must
// resolve exactly as git resolves it.
struct Case {
  const char* name;
  std::vector<std::vector<std::string>> writes;
};

class RemoteURLsAgreeWithGit : public ::testing::TestWithParam<Case> {};

TEST_P(RemoteURLsAgreeWithGit, PushAndFetch) {
  GitSandbox sandbox;
  const auto repoDir = sandbox.root() / "repo";
  GitSandbox::git(sandbox.root(), {"init", "-q", repoDir.string()});
  for (const auto& w : GetParam().writes) {
    std::vector<std::string> args = {"config"};
    std::filesystem::path dir = repoDir;
    for (const auto& a : w) args.push_back(a);
    GitSandbox::git(dir, args);
  }
  const std::string dir = repoDir.string();
  const RepoSettings settings = readRepoSettings(dir);
  const std::string gitPush = gitOutput(dir, {"remote", "get-url", "--push", "Or.igin"});
  const std::string gitFetch = gitOutput(dir, {"remote", "get-url", "Or.igin"});
  EXPECT_EQ(rawURL(settings, dir, "Or.igin"), gitPush.empty() ? gitFetch : gitPush);
  if (const auto urls = remoteURLs(settings.config, "Or.igin")) {
    EXPECT_EQ(urls->push, gitPush);
    EXPECT_EQ(urls->fetch, gitFetch);
  }
}

const std::string kGlobal = "--global";

INSTANTIATE_TEST_SUITE_P(
    Table, RemoteURLsAgreeWithGit,
    ::testing::Values(
        Case{"plain", {{"remote.Or.igin.url", "https://forge.example/team/tool.git"}}},
        Case{"pushurl_first_wins",
             {{"remote.Or.igin.url", "https://a.example/t/x"},
              {"--add", "remote.Or.igin.pushurl", "ssh://git@b.example/t/y"},
              {"--add", "remote.Or.igin.pushurl", "ssh://git@c.example/t/z"}}},
        Case{"insteadof_longest_prefix",
             {{"remote.Or.igin.url", "gh:team/tool"},
              {"url.https://short.example/.insteadOf", "g"},
              {"url.https://long.example/.insteadOf", "gh:"}}},
        Case{"insteadof_tie_first_base",
             {{"remote.Or.igin.url", "x:team/tool"},
              {"url.https://one.example/.insteadOf", "x:"},
              {"url.https://two.example/.insteadOf", "x:"}}},
        Case{"insteadof_applies_to_pushurl_not_pushinsteadof",
             {{"remote.Or.igin.url", "https://a.example/t/x"},
              {"remote.Or.igin.pushurl", "p:t/y"},
              {"url.https://p.example/.insteadOf", "p:"},
              {"url.ssh://nope.example/.pushInsteadOf", "https://p.example/"}}},
        Case{"pushinsteadof_without_pushurl",
             {{"remote.Or.igin.url", "https://a.example/t/x"},
              {"url.https://push.example/.pushInsteadOf", "https://a.example/"},
              {"url.https://fetch.example/.insteadOf", "https://a.example/"}}},
        Case{"pushinsteadof_on_a_later_url",
             {{"remote.Or.igin.url", "https://a.example/t/x"},
              {"--add", "remote.Or.igin.url", "https://b.example/t/y"},
              {"url.https://push.example/.pushInsteadOf", "https://b.example/"}}},
        Case{"global_rewrite_and_include",
             {{kGlobal, "url.https://glob.example/.insteadOf", "alias:"},
              {"include.path", "extra.cfg"},
              {"-f", ".git/extra.cfg", "remote.Or.igin.url", "alias:t/x"}}},
        Case{"repository_value_over_global",
             {{kGlobal, "remote.Or.igin.url", "https://global.example/t/x"},
              {"remote.Or.igin.url", "https://local.example/t/y"}}},
        Case{"empty_url_left_to_git",
             {{"remote.Or.igin.url", ""}, {"--add", "remote.Or.igin.url", "https://a.example/t/x"}}},
        Case{"unknown_remote", {{"remote.other.url", "https://a.example/t/x"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemoteNameTest, BranchRemoteThenVorlRemoteThenOrigin) {
  GitSandbox sandbox;
  const auto repoDir = sandbox.root() / "repo";
  GitSandbox::git(sandbox.root(), {"init", "-q", "-b", "main", repoDir.string()});
  GitSandbox::git(repoDir, {"commit", "-q", "--allow-empty", "-m", "start"});  // a branch, not an unborn HEAD
  const std::string dir = repoDir.string();
  const auto remoteOf = [](const std::string& d) { return remoteName(readRepoSettings(d)); };
  EXPECT_EQ(remoteOf(dir), "origin");
  GitSandbox::git(repoDir, {"config", "--global", "vorl.remote", "upstream"});
  EXPECT_EQ(remoteOf(dir), "upstream");
  GitSandbox::git(repoDir, {"config", "branch.main.remote", "fork"});
  EXPECT_EQ(remoteOf(dir), "fork");
  GitSandbox::git(repoDir, {"config", "branch.other.remote", "nope"});
  EXPECT_EQ(remoteOf(dir), "fork");
}

}  // namespace
}  // namespace vorl::repo
