#include "repo/branches.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "base/error.h"
#include "git_sandbox.h"
#include "repo/clone.h"
#include "repo/worktree.h"

namespace vorl::repo {
namespace {

TEST(CheckBranchName, TakesNamesAsTheyStand) {
  testing::GitSandbox sandbox;
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"main", true},
      {"feature/login", true},
      {"12-crash-on-empty-config", true},
      {"@{-1}", false},  // the branch checked out before
      {"main@{upstream}", false},
      {"@", false},  // HEAD
      {"-x", false},
      {"--upload-pack=touch x", false},
      {"main:refs/heads/victim", false},
      {"main:refs/tags/v9", false},
      {"+main", true},  // a name git takes; as a full ref it is no forced refspec
      {"bad..name", false},
      {"no such", false},
      {"HEAD", false},
      {"", false},
  };
  for (const auto& c : cases) {
    std::string got;
    try {
      checkBranchName(c.name);
    } catch (const base::Error& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.valid ? "" : "invalid branch name: \"" + c.name + "\"") << c.name;
  }
}

TEST(WorktreeWithBranch, FromPorcelainOutput) {
  const std::string listing =
      "worktree /src/tool\nHEAD 1111\nbranch refs/heads/topic\n\n"
      "worktree /src/tool-main\nHEAD 2222\nbranch refs/heads/main\n\n"
      "worktree /src/tool-detached\nHEAD 3333\ndetached\n\n"
      "worktree /src/tool-release\nHEAD 4444\nbranch refs/heads/release/2.0\nlocked\n";
  const struct {
    std::string branch;
    std::optional<std::string> tree;
  } cases[] = {
      {"topic", "/src/tool"},
      {"main", "/src/tool-main"},
      {"release/2.0", "/src/tool-release"},
      {"release", std::nullopt},
      {"refs/heads/main", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(worktreeWithBranch(listing, c.branch), c.tree) << c.branch;
  EXPECT_EQ(worktreeWithBranch("worktree /srv/bare.git\nbare\n", "main"), std::nullopt);
}

// Every helper that hands git a remote, address or name refuses one git would read as an
// option, before git runs: the program it names never starts.
TEST(GitOperands, OptionLikeValuesNeverReachGit) {
  testing::GitSandbox sandbox;
  const std::filesystem::path marker = sandbox.root() / "ran";
  const std::string hostile = "--upload-pack=touch " + marker.string() + ";";
  const std::string dir = (sandbox.root() / "clone").string();
  std::ostringstream messages;
  const struct {
    std::string name, what;
    std::function<void()> call;
  } cases[] = {
      {"fetchCommit", "fetch source", [&] { fetchCommit(hostile, "refs/heads/main"); }},
      {"fetchRemoteBranch", "remote", [&] { fetchRemoteBranch(hostile, "main"); }},
      {"remoteBranchCommit", "remote", [&] { remoteBranchCommit(hostile, "main"); }},
      {"pushShowingProgress", "remote", [&] { pushShowingProgress({}, hostile, {"HEAD:refs/heads/x"}, messages); }},
      {"defaultBranch", "source", [&] { defaultBranch(hostile); }},
      {"shallowClone", "source", [&] { shallowClone(hostile, ""); }},
      {"clone", "clone URL", [&] { clone(hostile, dir, {}); }},
      {"addRemote name", "remote name", [&] { addRemote(dir, hostile, "https://forge.example/t/t.git"); }},
      {"addRemote URL", "remote URL", [&] { addRemote(dir, "upstream", hostile); }},
  };
  for (const auto& c : cases) {
    std::string got;
    try {
      c.call();
    } catch (const base::Error& e) {
      got = e.what();
    }
    EXPECT_EQ(got, "refusing " + c.what + " \"" + hostile + "\": git would read it as an option") << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_FALSE(std::filesystem::exists(dir));
  EXPECT_EQ(messages.str(), "");
}

TEST(FetchCommit, TakesOnlyAFullRefNeverARefspec) {
  for (const std::string ref : {"main", "refs/heads/main:refs/heads/victim", "+refs/heads/main"}) {
    try {
      fetchCommit("https://forge.example/team/tool.git", ref);
      ADD_FAILURE() << ref;
    } catch (const base::Error& e) {
      EXPECT_EQ(std::string(e.what()), "refusing to fetch \"" + ref + "\": not a full ref");
    }
  }
}

}  // namespace
}  // namespace vorl::repo
