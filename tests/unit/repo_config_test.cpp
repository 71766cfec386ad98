#include "repo/config.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/error.h"
#include "fake_transport.h"
#include "git_sandbox.h"
#include "repo/credential.h"
#include "repo/git.h"

namespace vorl::repo {
namespace {

using testing::errorOf;

class GitConfiguration : public ::testing::Test {
 protected:
  testing::GitSandbox sandbox_;
};

TEST_F(GitConfiguration, GlobalWritesAndTheirFailures) {
  setGlobalConfig("vorl.work.url", "https://work.example");
  setGlobalConfig("vorl.default", "work");
  EXPECT_EQ(globalConfig("vorl.work.url"), "https://work.example");

  UnsetGlobalConfig("vorl.default");
  EXPECT_EQ(globalConfig("vorl.default"), "");
  EXPECT_EQ(errorOf([] { UnsetGlobalConfig("vorl.default"); }), "(no error)") << "git's status 5 is accepted";

  removeGlobalSection("vorl.work");
  EXPECT_EQ(globalConfig("vorl.work.url"), "");
  EXPECT_EQ(errorOf([] { removeGlobalSection("vorl.work"); }),
            "git config --global --remove-section vorl.work: exit status 128: fatal: no such section: vorl.work");
  EXPECT_EQ(errorOf([] { setGlobalConfig("novalue", "x"); }),
            "git config --global novalue x: exit status 2: error: key does not contain a section: novalue");
  try {
    gitRun({"config", "--global", "--unset", "vorl.absent"});
    ADD_FAILURE() << "no error";
  } catch (const base::Error& e) {
    EXPECT_STREQ(e.what(), "git config --global --unset vorl.absent: exit status 5");
    EXPECT_EQ(e.exitStatus(), 5);
  }
}

TEST_F(GitConfiguration, ConfigRegexpEntries) {
  setGlobalConfig("vorl.a.url", "https://a.example");
  setGlobalConfig("vorl.b.url", "https://b.example/with space");
  setGlobalConfig("vorl.default", "a");
  testing::GitSandbox::git(sandbox_.root(), {"config", "--global", "--add", "vorl.b.url", "https://b.example/later"});
  const std::map<std::string, std::string> want = {{"vorl.a.url", "https://a.example"},
                                                   {"vorl.b.url", "https://b.example/later"}};
  EXPECT_EQ(configRegexp(sandbox_.root(), "^vorl\\..+\\.url$"), want);
  EXPECT_TRUE(configRegexp(sandbox_.root(), "^nothing\\.").empty());
}

TEST_F(GitConfiguration, StoredCredentialComesBackWhole) {
  testing::GitSandbox::git(sandbox_.root(), {"config", "--global", "credential.helper",
                                             "store --file=" + (sandbox_.root() / "credentials").string()});
  EXPECT_EQ(credentialFill(sandbox_.root(), "forge.example"), "") << "nothing stored, no prompt";
  storeCredential(sandbox_.root(), "forge.example", "vorl", "tok=en=");
  EXPECT_EQ(credentialFill(sandbox_.root(), "forge.example"), "tok=en=");
  EXPECT_EQ(credentialFill(sandbox_.root(), "other.example"), "");
}

}  // namespace
}  // namespace vorl::repo
