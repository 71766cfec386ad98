/*
 * Checks that makeDirectories creates a whole path with the given mode and reports a file that
 * blocks it. The fixture gives each test its own scratch directory.
 */
#include "base/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "error_of.h"
#include "scratch_dir.h"

namespace vorl::base {
namespace {

namespace fs = std::filesystem;

class MakeDirectories : public ::testing::Test {
 protected:
  vorl::testing::ScratchDir scratch_{"vorl-file-test-"};
  // Refers into scratch_, so it must be declared after it.
  const fs::path& root_ = scratch_.path();
};

TEST_F(MakeDirectories, MakesMissingParentsWithTheModeAndAcceptsExistingOnes) {
  const fs::path deep = root_ / "a" / "b" / "c";
  // A fixed mask makes the resulting mode predictable; 022 takes nothing from 0755.
  const mode_t oldMask = ::umask(022);
  makeDirectories(deep.string(), 0755);
  makeDirectories(deep.string(), 0755);  // already there
  // An existing directory keeps its mode: b is still expected to be 0755 below.
  makeDirectories((root_ / "a" / "b" / "").string(), 0700);
  ::umask(oldMask);
  for (const fs::path& dir : {root_ / "a", root_ / "a" / "b", deep}) {
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0) << dir;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << dir;
    EXPECT_EQ(st.st_mode & 0777, 0755u) << dir;
  }
}

TEST_F(MakeDirectories, AFileInTheWayIsNamed) {
  std::ofstream(root_ / "plain") << "x\n";
  const std::string plain = (root_ / "plain").string();
  // The message names the blocking file, not the deeper path requested.
  EXPECT_EQ(errorOf([&] { makeDirectories(plain + "/sub/dir", 0755); }), "mkdir " + plain + ": Not a directory");
  EXPECT_EQ(errorOf([&] { makeDirectories(plain, 0755); }), "mkdir " + plain + ": Not a directory");
}

}  // namespace
}  // namespace vorl::base
