// Temporary files hold message bodies that may be private: only the owner may read them while
// they exist, and they are gone when their guard is.
#include "base/tempfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "git_sandbox.h"

namespace vorl::base {
namespace {

mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(TempFile, OwnerOnlyWhileItLivesAndGoneAfter) {
  testing::GitSandbox sandbox;  // $TMPDIR of its own
  std::string file, dir;
  {
    TempFile f("vorl-", ".md");
    f.write("secret body");
    file = f.path();
    EXPECT_TRUE(file.starts_with(sandbox.tmp().string() + "/vorl-")) << file;
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(f.read(), "secret body");
    TempDir d("vorl-dir-");
    dir = d.path();
    EXPECT_EQ(modeOf(dir), 0700u);
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(dir));
  EXPECT_TRUE(std::filesystem::is_empty(sandbox.tmp()));
}

}  // namespace
}  // namespace vorl::base
