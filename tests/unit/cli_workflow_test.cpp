/*
 * Tests the parts that fetch and install workflow files: splitting file names into workflow and
 * variant, listing workflow names, accepting a source address, building the contents request, and
 * copying a file to a temporary one. All but the copy work on plain values. The copy tests use
 * real files in a scratch directory, since they check permissions, error texts from the system and
 * that a failure leaves nothing behind.
 */
#include "cli/actions/workflow.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "api/repositories.h"
#include "base/quote.h"
#include "error_of.h"
#include "fake_transport.h"
#include "scratch_dir.h"

namespace vorl::cli {
namespace {

namespace fs = std::filesystem;

// The name is cut at its last "-", and both halves must be non-empty. "deploy-ci-test.yaml" thus
// gives "deploy-ci" and "test", while "a--.yaml" fails because nothing is left after the last
// dash. The ending must be exactly ".yaml", in lower case.
TEST(ParseWorkflowFilename, Table) {
  const struct {
    const char* file;
    bool ok;
    const char* workflow;
    const char* variant;
  } cases[] = {
      {"deploy-build.yaml", true, "deploy", "build"},
      {"deploy-ci-test.yaml", true, "deploy-ci", "test"},  // a workflow name may hold "-"
      {"a-b.yaml", true, "a", "b"},
      {"deploy.yaml", false, "", ""},
      {"-x.yaml", false, "", ""},
      {"x-.yaml", false, "", ""},
      {"a--.yaml", false, "", ""},  // the last "-" decides
      {"x-y.yml", false, "", ""},
      {"X-y.YAML", false, "", ""},
      {"x-y.yaml.orig", false, "", ""},
      {".yaml", false, "", ""},
  };
  for (const auto& c : cases) {
    const auto parsed = parseWorkflowFilename(c.file);
    // A wrong outcome ends the test here, so that the lines below never read a result that doesn't
    // exist.
    ASSERT_EQ(parsed.has_value(), c.ok) << c.file;
    if (!parsed) continue;
    EXPECT_EQ(parsed->workflow, c.workflow) << c.file;
    EXPECT_EQ(parsed->variant, c.variant) << c.file;
  }
}

TEST(WorkflowNames, EachOnceSortedAndFilteredByPrefixCaseSensitively) {
  const std::vector<std::string> files = {"lint-ci.yaml", "deploy-test.yaml", "deploy-build.yaml", "README.md",
                                          "deploy-ci-test.yaml", "Docs-x.yaml", "deploy.yaml"};
  // Files that don't parse, such as README.md and deploy.yaml, are passed over, and the two
  // variants of deploy count once. The order is by byte value, which puts "Docs" before the
  // lower-case names.
  EXPECT_EQ(workflowNames(files), (std::vector<std::string>{"Docs", "deploy", "deploy-ci", "lint"}));
  EXPECT_EQ(workflowNames(files, "de"), (std::vector<std::string>{"deploy", "deploy-ci"}));
  // The prefix is compared with the workflow name and not with the file name. "deploy-build.yaml"
  // therefore doesn't match "deploy-", as its workflow is just "deploy".
  EXPECT_EQ(workflowNames(files, "deploy-"), (std::vector<std::string>{"deploy-ci"}));
  EXPECT_TRUE(workflowNames(files, "x").empty());
}

TEST(ParseWorkflowSource, HttpsRepositoryAddressesOnly) {
  // The accepted rows show what is normalised: the scheme may be in any case, the port is left out
  // of the host, and ".git" is dropped from the name. The first path segment is the owner and all
  // the rest is the name, so "team/group/ci" gives "team" and "group/ci".
  const struct {
    std::string url;
    std::string host, owner, name;  // empty host: refused for `why`
    std::string why;
  } cases[] = {
      {std::string(kWorkflowSourceURL), "codeberg.org", "vorl", "workflows", ""},
      {"HTTPS://git.example.org:8443/team/ci.git", "git.example.org", "team", "ci", ""},
      {"https://git.example.org/team/group/ci", "git.example.org", "team", "group/ci", ""},
      {"http://git.example.org/team/ci", "", "", "", "not https"},
      {"file:///srv/git/ci.git", "", "", "", "not https"},
      {"ext::sh -c touch% /tmp/x", "", "", "", "not https"},
      {"git@git.example.org:team/ci", "", "", "", "not https"},
      {"git.example.org/team/ci", "", "", "", "not https"},
      {"/srv/git/team/ci", "", "", "", "not https"},
      {"", "", "", "", "not https"},
      {"https:///team/ci", "", "", "", "no host"},
      {"https://u:p@git.example.org/team/ci", "", "", "", "user information in the address"},
      {"https://git.example.org/team/ci?x=1", "", "", "", "a query or fragment in the address"},
      {"https://git.example.org/team/ci#top", "", "", "", "a query or fragment in the address"},
      {"https://git.example.org/team", "", "", "", "no owner and repository in the path"},
      {"https://git.example.org/team/", "", "", "", "no owner and repository in the path"},
      {"https://git.example.org/%zz/ci", "", "", "", "not a URL"},
  };
  for (const auto& c : cases) {
    if (c.host.empty()) {
      // The second argument says where the address came from and opens the message, so a user sees
      // which option to correct.
      EXPECT_EQ(errorOf([&] { parseWorkflowSource(c.url, "--from"); }),
                "--from " + base::quote(c.url) + ": " + c.why +
                    "; a workflow source is an https repository address (https://host/owner/name)");
      continue;
    }
    const WorkflowSource source = parseWorkflowSource(c.url, "--from");
    // The address itself is kept exactly as typed, including the port and the ".git" that the
    // parsed parts leave out.
    EXPECT_EQ(source.url, c.url);
    EXPECT_EQ(source.info.Host, c.host) << c.url;
    EXPECT_EQ(source.info.Owner, c.owner) << c.url;
    EXPECT_EQ(source.info.Name, c.name) << c.url;
  }
}

TEST(ListContents, PathAndRef) {
  const api::RepoRef c{"team", "workflows"};
  EXPECT_EQ(api::listContents(c, ".forgejo/workflows", "").path, "repos/team/workflows/contents/.forgejo/workflows");
  // Slashes in the directory stay, as they are part of the path, but the ref is a query value: "/"
  // becomes %2F, a blank becomes "+" and "&" becomes %26. Unescaped, the "&" would start a second
  // parameter. An empty ref adds no query at all.
  EXPECT_EQ(api::listContents(c, ".forgejo/workflows", "release/v2 x&y").path,
            "repos/team/workflows/contents/.forgejo/workflows?ref=release%2Fv2+x%26y");
  EXPECT_EQ(api::listContents(c, ".forgejo/workflows", "").method, "GET");
}

// Gives each test a source file and an empty "target" directory beside it, so that whatever is
// found in the target afterwards was put there by copyToTemp.
class CopyToTemp : public ::testing::Test {
 protected:
  CopyToTemp() {
    fs::create_directory(root_ / "target");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a test reads the file.
    std::ofstream(root_ / "deploy-build.yaml") << content_;
  }

  std::vector<std::string> targetEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root_ / "target")) names.push_back(e.path().filename());
    return names;
  }

  std::string source() const { return (root_ / "deploy-build.yaml").string(); }
  std::string target() const { return (root_ / "target").string(); }

  vorl::testing::ScratchDir scratch_{"vorl-copy-test-"};
  // A reference into scratch_, so scratch_ has to be declared first: members are initialised in
  // the order of declaration.
  const fs::path& root_ = scratch_.path();
  // 4012 bytes in all, well beyond the 100 byte limit that the failed-write test sets.
  const std::string content_ = std::string(4000, 'x') + "\non: [push]\n";
};

TEST_F(CopyToTemp, MakesAPrivateCopyNamedByThePattern) {
  const std::string copy = copyToTemp(source(), target(), ".deploy-build.yaml.vorl-*.tmp");
  const std::string name = fs::path(copy).filename();
  EXPECT_EQ(fs::path(copy).parent_path(), root_ / "target");
  EXPECT_TRUE(name.starts_with(".deploy-build.yaml.vorl-")) << name;
  EXPECT_TRUE(name.ends_with(".tmp")) << name;
  // The "*" must have been replaced by at least one character, as the name is longer than the
  // pattern without it.
  EXPECT_GT(name.size(), std::string(".deploy-build.yaml.vorl-.tmp").size());
  std::ifstream in(copy);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content_);
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  // The mask removes the file type bits. What remains must be read and write for the owner and
  // nothing for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The first copy still exists at this point, so a second call with the same pattern has to
  // choose another name.
  EXPECT_NE(copyToTemp(source(), target(), ".deploy-build.yaml.vorl-*.tmp"), copy);
}

TEST_F(CopyToTemp, FailuresNameTheStepAndLeaveNothing) {
  const std::string missing = (root_ / "gone.yaml").string();
  EXPECT_EQ(errorOf([&] { copyToTemp(missing, target(), ".x.vorl-*.tmp"); }),
            "reading " + missing + ": open " + missing + ": No such file or directory");
  const std::string noDir = (root_ / "nowhere").string();
  const std::string err = errorOf([&] { copyToTemp(source(), noDir, ".x.vorl-*.tmp"); });
  // The generated part of the name can't be known beforehand, so only the text before and after it
  // is compared.
  EXPECT_TRUE(err.starts_with("creating temp file: open " + noDir + "/.x.vorl-")) << err;
  EXPECT_TRUE(err.ends_with(": No such file or directory")) << err;
  EXPECT_TRUE(targetEntries().empty());
}

TEST_F(CopyToTemp, AFailedWriteRemovesTheCopy) {
  // A file size limit makes the write fail (with the signal it would raise ignored).
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The default action of SIGXFSZ ends the process. When it is ignored, the write fails with EFBIG
  // instead, which is the "File too large" checked below.
  const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again without privileges.
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string err = errorOf([&] { copyToTemp(source(), target(), ".x.vorl-*.tmp"); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  // Limit and handler belong to the whole process, so both are put back before any expectation can
  // report or a later test can write a file. errorOf has caught the exception by then, so these
  // lines are reached.
  std::signal(SIGXFSZ, savedHandler);
  EXPECT_TRUE(err.starts_with("writing temp file: write " + target() + "/.x.vorl-")) << err;
  EXPECT_TRUE(err.ends_with(": File too large")) << err;
  EXPECT_TRUE(targetEntries().empty());
}

}  // namespace
}  // namespace vorl::cli
