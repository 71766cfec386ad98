#include "repo/worktree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/utf8.h"
#include "git_sandbox.h"
#include "repo/git.h"

namespace vorl::repo {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

class Worktree : public ::testing::Test {
 protected:
  static void git(const fs::path& dir, const std::vector<std::string>& args) { testing::GitSandbox::git(dir, args); }

  /// A repository "source" with two commits on main (file notes.txt), a branch release/2.0 and a
  /// tag v1 whose notes.txt names them; its file:// URL.
  std::string sourceRepository() {
    const fs::path src = root_ / "source";
    fs::create_directory(src);
    git(src, {"init", "-q", "-b", "main"});
    writeFile(src / "notes.txt", "first\n");
    git(src, {"add", "notes.txt"});
    git(src, {"commit", "-q", "-m", "first"});
    git(src, {"tag", "v1"});
    git(src, {"checkout", "-q", "-b", "release/2.0"});
    writeFile(src / "notes.txt", "release\n");
    git(src, {"commit", "-q", "-am", "release"});
    git(src, {"checkout", "-q", "main"});
    writeFile(src / "notes.txt", "main\n");
    git(src, {"commit", "-q", "-am", "second"});
    return "file://" + src.string();
  }

  /// What is left in the temporary directory.
  std::vector<std::string> tmpEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp_)) names.push_back(e.path().filename());
    return names;
  }

  testing::GitSandbox sandbox_;
  const fs::path& root_ = sandbox_.root();
  const fs::path tmp_ = sandbox_.tmp();
};

TEST(DefaultBranchFromLsRemote, Output) {
  const std::string unparsable = "error: could not parse default branch from ls-remote output";
  const struct {
    std::string output, want;
  } cases[] = {
      {"ref: refs/heads/main\tHEAD\n0123abcd\tHEAD\n", "main"},
      {"ref: refs/heads/release/2.0\tHEAD\n0123abcd\tHEAD\n", "release/2.0"},
      {"ref: refs/heads/\nref: refs/heads/trunk\tHEAD\n", "trunk"},
      {"0123abcd\tHEAD\nref: refs/heads/dev\tHEAD", "dev"},
      {"0123abcd\tHEAD\n", unparsable},
      {"ref: refs/heads/ \n", unparsable},
      {"ref: refs/tags/v1\tHEAD\n", unparsable},
      {"", unparsable},
  };
  for (const auto& c : cases) {
    std::string got;
    try {
      got = defaultBranchFromLsRemote(c.output);
    } catch (const base::Error& e) {
      got = std::string("error: ") + e.what();
    }
    EXPECT_EQ(got, c.want) << c.output;
  }
}

TEST_F(Worktree, DefaultBranchFollowsTheRemoteHead) {
  const std::string url = sourceRepository();
  EXPECT_EQ(defaultBranch(url), "main");
  git(root_ / "source", {"symbolic-ref", "HEAD", "refs/heads/release/2.0"});
  EXPECT_EQ(defaultBranch(url), "release/2.0");
}

TEST_F(Worktree, DefaultBranchOfAMissingRepository) {
  try {
    defaultBranch("file://" + (root_ / "missing").string());
    ADD_FAILURE() << "no error";
  } catch (const base::Error& e) {
    EXPECT_STREQ(e.what(), "git ls-remote: exit status 128");
  }
}

TEST_F(Worktree, ShallowCloneChecksOutTheRefAtDepthOne) {
  const std::string url = sourceRepository();
  const struct {
    std::string ref, notes;
  } cases[] = {{"", "main\n"}, {"release/2.0", "release\n"}, {"v1", "first\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ref);
    base::TempDir clone = shallowClone(url, c.ref);
    const fs::path dir = clone.path();
    EXPECT_EQ(dir.parent_path(), tmp_);
    EXPECT_TRUE(dir.filename().string().starts_with("vorl-clone-"));
    EXPECT_EQ(readFile(dir / "notes.txt"), c.notes);
    EXPECT_EQ(gitOutput(dir, {"rev-list", "--count", "HEAD"}), "1");
    clone.cleanup();
    EXPECT_FALSE(fs::exists(dir));
  }
  EXPECT_TRUE(tmpEntries().empty());
}

TEST_F(Worktree, ShallowCloneIsRemovedWhenItsOwnerGoes) {
  const std::string url = sourceRepository();
  fs::path dir;
  {
    const base::TempDir clone = shallowClone(url, "");
    dir = clone.path();
    ASSERT_TRUE(fs::exists(dir / "notes.txt"));
  }
  EXPECT_FALSE(fs::exists(dir));
}

TEST_F(Worktree, FailedShallowCloneLeavesNothingAndShowsGitsMessage) {
  const std::string url = sourceRepository();
  ::testing::internal::CaptureStderr();
  try {
    shallowClone(url, "no-such-branch");
    ADD_FAILURE() << "no error";
  } catch (const base::Error& e) {
    EXPECT_EQ(std::string(e.what()), "git clone " + url + ": exit status 128");
  }
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("no-such-branch"), std::string::npos);
  EXPECT_TRUE(tmpEntries().empty());
}

TEST_F(Worktree, IsTrackedAndClean) {
  const fs::path work = root_ / "work";
  fs::create_directory(work);
  git(work, {"init", "-q"});
  writeFile(work / "early.txt", "x\n");
  EXPECT_FALSE(isTrackedAndClean(work, "early.txt")) << "no commit yet";
  for (const char* name : {"clean.txt", "edited.txt", "staged.txt", "sub/clean.txt"}) {
    fs::create_directories((work / name).parent_path());
    writeFile(work / name, "committed\n");
    git(work, {"add", name});
  }
  git(work, {"commit", "-q", "-m", "files"});
  writeFile(work / "edited.txt", "changed\n");
  writeFile(work / "staged.txt", "changed\n");
  git(work, {"add", "staged.txt"});
  writeFile(work / "untracked.txt", "new\n");
  writeFile(work / "added.txt", "new\n");
  git(work, {"add", "added.txt"});

  const struct {
    std::string root, path;
    bool want;
  } cases[] = {
      {work, "clean.txt", true},      {work, "sub/clean.txt", true},  {work, "edited.txt", false},
      {work, "staged.txt", false},    {work, "untracked.txt", false}, {work, "added.txt", false},
      {work, "missing.txt", false},   {root_ / "nowhere", "clean.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isTrackedAndClean(c.root, c.path), c.want) << c.root << " " << c.path;
}

}  // namespace
}  // namespace vorl::repo
