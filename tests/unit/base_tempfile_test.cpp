// Temporary files hold message bodies that may be private: only the owner may read them while
// they exist, and they are gone when their guard is.
#include "base/tempfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "error_of.h"
#include "git_sandbox.h"

namespace vorl::base {
namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string.
std::string readFileForTest(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t modeOf(const std::string& path) {
  // Zeroed so that a failed stat gives mode 0, since EXPECT_EQ does not end the function.
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // Keeps the set-id and sticky bits besides the permissions, so an unexpected one of those also
  // fails the comparison.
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
  // Looks at the whole directory, so leftovers under other names are found too.
  EXPECT_TRUE(std::filesystem::is_empty(sandbox.tmp()));
}

// A pending file is written under a hidden name beside its target. Leaving the scope without
// commit() removes it; commit() gives it the final name, and its second argument says whether an
// existing file may be replaced.
TEST(PendingFile, TakesItsNameOnlyWhenCommittedAndNeverOverwritesUnasked) {
  testing::GitSandbox sandbox;
  const std::string dir = sandbox.tmp().string();
  const std::string target = dir + "/out.bin";
  std::string partial;
  {
    PendingFile f(dir, "out.bin");
    partial = f.path();
    EXPECT_TRUE(partial.starts_with(dir + "/.out.bin.")) << partial;
    f.write("half");
    EXPECT_EQ(f.size(), 4u);
    EXPECT_FALSE(std::filesystem::exists(target));
  }  // abandoned: gone, and nothing under the final name
  EXPECT_FALSE(std::filesystem::exists(partial));
  EXPECT_TRUE(std::filesystem::is_empty(sandbox.tmp()));

  PendingFile first(dir, "out.bin");
  first.write("one");
  first.commit(target, false);
  EXPECT_EQ(readFileForTest(target), "one");
  // The mask can be read only by setting it, so it is put back at once. It belongs to the whole
  // process, and another thread creating files in between would see 0.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // A committed file gets the ordinary mode, unlike a TempFile: with a mask of 022 this is 0644.
  EXPECT_EQ(modeOf(target), 0666u & ~mask);

  PendingFile second(dir, "out.bin");
  second.write("two");
  // The refused commit has to leave the earlier content as it was.
  EXPECT_EQ(errorOf([&] { second.commit(target, false); }), target + " already exists");
  EXPECT_EQ(readFileForTest(target), "one");
  PendingFile third(dir, "out.bin");
  third.write("three");
  third.commit(target, true);
  EXPECT_EQ(readFileForTest(target), "three");
}

}  // namespace
}  // namespace vorl::base
