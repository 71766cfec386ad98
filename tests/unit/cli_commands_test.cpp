// Whole commands run in-process: the real tree, a git repository whose origin is on
// forge.example with vorl.token set, and a scripted server in place of the network.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/root.h"
#include "fake_transport.h"
#include "git_sandbox.h"

namespace vorl::cli {
namespace {

const std::string kRepo = "https://forge.example/api/v1/repos/team/tool";

/// One command line run against the script in `server`.
struct Outcome {
  int status = 0;
  std::string out, err;
};

class CommandTest : public ::testing::Test {
 protected:
  CommandTest() {
    const std::filesystem::path repo = sandbox_.root() / "tool";
    std::filesystem::create_directory(repo);
    testing::GitSandbox::git(repo, {"init", "-q", "-b", "main"});
    testing::GitSandbox::git(repo, {"remote", "add", "origin", "https://forge.example/team/tool.git"});
    testing::GitSandbox::git(repo, {"config", "vorl.token", "t0ken"});
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(repo);
  }
  ~CommandTest() override { std::filesystem::current_path(previous_); }

  Outcome run(const std::vector<std::string>& args, const std::string& input = "") {
    Session session;
    session.transport = [this] { return server.transport(); };
    auto root = newRootCommand(session);
    std::ostringstream out, err;
    std::istringstream in(input);
    root->setOut(out);
    root->setErr(err);
    root->setIn(in);
    const int status = root->execute(args);
    return {status, out.str(), err.str()};
  }

  testing::FakeTransport server;

 private:
  testing::GitSandbox sandbox_;
  std::filesystem::path previous_;
};

// A representative command of each shape: a read, a change, a confirmation, a create from
// flags; each with the request it must send and what it must print.
TEST_F(CommandTest, ReadsRenderTheRecordOrPrintTheAnswer) {
  server.expect("GET", kRepo + "/labels?limit=50").reply(200, R"([{"id":3,"name":"bug","color":"ee0701"}])");
  Outcome text = run({"label", "list"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out, "3  bug  #ee0701\n");

  server.expect("GET", kRepo + "/issues/7").reply(200, R"({"number":7,"title":"Crash","extra":1.50})");
  Outcome json = run({"--json", "issue", "7"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out, "{\n  \"number\": 7,\n  \"title\": \"Crash\",\n  \"extra\": 1.50\n}\n");
}

TEST_F(CommandTest, AnEmptyAnswerToAReadFailsUnderJson) {
  server.expect("GET", kRepo + "/labels?limit=50").reply(200, "");
  const Outcome r = run({"--json", "label", "list"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Error: "), std::string::npos) << r.err;
}

TEST_F(CommandTest, ChangesPrintTheirLineOrNothingForAnEmptyAnswer) {
  server.expect("POST", kRepo + "/issues/3/pin").reply(204);
  EXPECT_EQ(run({"issue", "pin", "3"}).out, "Pinned issue #3\n");
  server.expect("DELETE", kRepo + "/issues/3/pin").reply(204);
  const Outcome json = run({"--json", "issue", "unpin", "3"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out, "");
}

TEST_F(CommandTest, ConfirmationsSendOnlyAfterYes) {
  const Outcome no = run({"issue", "comment", "delete", "5"}, "n\n");
  EXPECT_EQ(no.status, 0);
  EXPECT_EQ(no.err, "Delete comment 5? [y/N] Aborted.\n");
  EXPECT_TRUE(server.requests().empty());

  server.expect("DELETE", kRepo + "/issues/comments/5").reply(204);
  EXPECT_EQ(run({"issue", "comment", "delete", "5"}, "y\n").out, "Deleted comment 5\n");
}

TEST_F(CommandTest, CreateFromFlagsSendsTheFields) {
  server.expect("GET", kRepo + "/labels?limit=50").reply(200, "[]");
  server.expect("GET", kRepo + "/milestones?state=open&limit=50").reply(200, "[]");
  server.expect("POST", kRepo + "/issues")
      .body(R"({"body":"Steps","title":"Crash"})")
      .reply(201, R"({"number":12,"title":"Crash","labels":[]})");
  const Outcome r = run({"issue", "create", "--title", "Crash", "--body", "Steps", "--no-edit"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Created issue #12 Crash on origin\n");
}

TEST_F(CommandTest, JqIsRefusedBeforeAnythingIsSent) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--json", "--jq", ".", "label", "create", "--name", "x", "--color", "fff"},
       "Error: --jq filters JSON output: label create prints none\n"},
      {{"--jq", ".title", "issue", "7"}, "Error: --jq filters JSON output: add --json (or use it with `vorl api`)\n"},
      {{"--json", "--jq", ".", "pr", "diff", "4"}, "Error: --jq filters JSON output: pr diff prints none\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.error);
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(CommandTest, AServerStatusTheCommandWordsItself) {
  server.expect("POST", kRepo + "/issues/2/stopwatch/start").reply(409, R"({"message":"exists"})");
  const Outcome r = run({"--json", "issue", "stopwatch", "start", "2"});
  EXPECT_EQ(r.err, "Error: stopwatch already running on issue #2; stop it first with 'vorl issue stopwatch stop 2'\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace vorl::cli
