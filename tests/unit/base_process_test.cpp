/*
 * Runs real child processes and checks their output, error text and exit status, then checks a
 * temporary file's name, mode and removal. A ProcessSpec describes the child, and runProcess
 * returns once there is a ProcessResult with both streams collected. A child that fails or cannot
 * be started is reported through that result, not by an exception. The tests need a POSIX system
 * with sh and the usual tools in the path.
 */
#include "base/process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "base/tempfile.h"

namespace vorl::base {
namespace {

ProcessResult run(std::vector<std::string> argv, std::optional<std::string> input = std::nullopt) {
  ProcessSpec child;
  child.argv = std::move(argv);
  child.input = std::move(input);
  return runProcess(child);
}

// A status of -1 stands for a child without an exit code of its own, either ended by a signal or
// never started.
TEST(Process, FailureTexts) {
  const struct {
    std::vector<std::string> argv;
    std::string want;
    int status;
  } cases[] = {
      {{"sh", "-c", "exit 5"}, "exit status 5", 5},
      {{"sh", "-c", "kill -KILL $$"}, "signal: killed", -1},
      {{"vorl-no-such-program"}, "exec: \"vorl-no-such-program\": executable file not found in $PATH", -1},
  };
  for (const auto& c : cases) {
    const ProcessResult r = run(c.argv);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error().what(), c.want);
    EXPECT_EQ(r.error().exitStatus(), c.status);
  }
}

TEST(Process, InputOutputEnvironmentAndDirectory) {
  ProcessSpec child;
  // cat has to come first: it copies the input up to its end, and the variable and the directory
  // follow it in the output.
  child.argv = {"sh", "-c", "cat; printf '%s|' \"$VORL_X\"; pwd; echo oops >&2"};
  child.input = "line=a=b\n";
  child.extraEnv = {"VORL_X=set"};
  child.dir = "/";
  const ProcessResult r = runProcess(child);
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_EQ(r.out, "line=a=b\nset|/\n");
  EXPECT_EQ(r.err, "oops\n");
}

// One MiB is more than a pipe normally holds. If all input were written before any output was
// read, cat would block on its full output and the parent on its full input.
TEST(Process, LargeStreamsBothWaysDoNotDeadlock) {
  const std::string big(1 << 20, 'x');
  const ProcessResult r = run({"sh", "-c", "cat; cat /dev/zero | head -c 300000 >&2"}, big);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.out.size(), big.size());
  EXPECT_EQ(r.err.size(), 300000u);
}

// The child exits without reading, so writing to it can raise SIGPIPE, which by default ends the
// writing process.
TEST(Process, ChildThatIgnoresInputDoesNotKillUs) {
  const ProcessResult r = run({"true"}, std::string(1 << 20, 'x'));
  EXPECT_TRUE(r.ok());
}

TEST(TempFile, ExclusiveOwnerOnlyAndRemoved) {
  std::string path;
  {
    const TempFile f("vorl-test-", ".md");
    path = f.path();
    EXPECT_EQ(std::filesystem::path(path).filename().string().substr(0, 10), "vorl-test-");
    EXPECT_TRUE(path.ends_with(".md"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    f.write("hello");
    EXPECT_EQ(f.read(), "hello");
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace vorl::base
