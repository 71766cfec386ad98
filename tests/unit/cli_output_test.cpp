#include "cli/output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>

#include "base/error.h"
#include "cli/root.h"
#include "cli/state.h"
#include "env_var.h"

namespace vorl::cli {
namespace {

using OptString = std::optional<std::string>;

// Puts `other` (a pipe's write end or a terminal) in place of `fd` for the life of the object.
class Redirect {
 public:
  Redirect(int fd, int other) : fd_(fd), saved_(::dup(fd)) {
    std::fflush(nullptr);
    ::dup2(other, fd);
  }
  ~Redirect() {
    std::fflush(nullptr);
    ::dup2(saved_, fd_);
    ::close(saved_);
  }

 private:
  int fd_;
  int saved_;
};

class Pipe {
 public:
  Pipe() { EXPECT_EQ(::pipe(ends_), 0); }
  ~Pipe() {
    ::close(ends_[0]);
    ::close(ends_[1]);
  }
  int writeEnd() const { return ends_[1]; }

 private:
  int ends_[2] = {-1, -1};
};

// Gives each test its own root command and colour decisions and puts the process state back.
class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& state = processState();
    savedArgs_ = state.args;
    savedRoot_ = state.root;
    savedStdout_ = state.stdoutColor.value;
    root_ = newRootCommand();
    state.root = root_.get();
    state.args = {"vorl", "issue", "list"};
  }
  void TearDown() override {
    auto& state = processState();
    state.args = savedArgs_;
    state.root = savedRoot_;
    state.stdoutColor.value = savedStdout_;
  }
  void setColorFlag(const std::string& value) { root_->findFlag("color")->set(value); }
  static void colorOn(bool on) { processState().stdoutColor.value = on; }

  std::unique_ptr<cmd::Command> root_;

 private:
  std::vector<std::string> savedArgs_;
  cmd::Command* savedRoot_ = nullptr;
  std::optional<bool> savedStdout_;
};

TEST_F(OutputTest, ColorRule) {
  const struct {
    const char* name;
    std::string flag;
    OptString noColor, force;
    std::vector<std::string> args;
    bool wantStdout, wantStderr;
  } cases[] = {
      {"pipe, nothing set", "auto", {}, {}, {"vorl", "issue", "list"}, false, false},
      {"never beats everything", "never", {}, "1", {"vorl", "__complete", "x"}, false, false},
      {"always beats NO_COLOR", "always", "1", {}, {"vorl", "issue", "list"}, true, true},
      {"NO_COLOR beats CLICOLOR_FORCE", "auto", "1", "1", {"vorl", "issue", "list"}, false, false},
      {"CLICOLOR_FORCE", "auto", {}, "yes", {"vorl", "issue", "list"}, true, true},
      {"empty variables count as unset", "auto", "", "", {"vorl", "issue", "list"}, false, false},
      {"empty NO_COLOR leaves CLICOLOR_FORCE", "auto", "", "1", {"vorl"}, true, true},
      {"completion request colours stdout only", "auto", {}, {}, {"vorl", "__complete", "issue", ""}, true,
       false},
      {"completion without descriptions", "auto", {}, {}, {"vorl", "__completeNoDesc", ""}, true, false},
      {"completion word as program name", "auto", {}, {}, {"__complete", "issue"}, false, false},
      {"NO_COLOR beats a completion request", "auto", "1", {}, {"vorl", "__complete", ""}, false, false},
      {"flag values are exact", "Always", {}, {}, {"vorl", "issue", "list"}, false, false},
  };
  std::vector<std::pair<bool, bool>> got;
  {
    // Both streams go to pipes while deciding; failures are reported once they are back.
    Pipe out, err;
    Redirect stdoutToPipe(STDOUT_FILENO, out.writeEnd());
    Redirect stderrToPipe(STDERR_FILENO, err.writeEnd());
    for (const auto& c : cases) {
      setColorFlag(c.flag);
      processState().args = c.args;
      EnvVar noColor("NO_COLOR", c.noColor);
      EnvVar force("CLICOLOR_FORCE", c.force);
      got.emplace_back(computeColor(STDOUT_FILENO), computeColor(STDERR_FILENO));
    }
  }
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].first, cases[i].wantStdout) << cases[i].name;
    EXPECT_EQ(got[i].second, cases[i].wantStderr) << cases[i].name;
  }
}

TEST_F(OutputTest, ColorOnTerminal) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminal";
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  {
    EnvVar noColor("NO_COLOR", {});
    EnvVar force("CLICOLOR_FORCE", {});
    Redirect stderrToTerminal(STDERR_FILENO, terminal);
    const bool onTerminal = computeColor(STDERR_FILENO);
    setColorFlag("never");
    const bool neverOnTerminal = computeColor(STDERR_FILENO);
    EnvVar noColorSet("NO_COLOR", "1");
    setColorFlag("auto");
    const bool noColorOnTerminal = computeColor(STDERR_FILENO);
    EXPECT_TRUE(onTerminal);
    EXPECT_FALSE(neverOnTerminal);
    EXPECT_FALSE(noColorOnTerminal);
  }
  ::close(terminal);
  ::close(master);
}

TEST_F(OutputTest, DecisionIsMadeOnce) {
  processState().stdoutColor.value.reset();
  setColorFlag("always");
  EXPECT_TRUE(useColor());
  setColorFlag("never");
  EXPECT_TRUE(useColor());
}

TEST_F(OutputTest, LabelColorStyle) {
  const std::string reset = "\x1b[0m";
  const std::string onWhite = "\x1b[38;2;255;255;255m";
  const std::string onBlack = "\x1b[38;2;0;0;0m";
  const struct {
    std::string hex, start;
  } cases[] = {
      {"#ffffff", "\x1b[48;2;255;255;255m" + onBlack},
      {"000000", "\x1b[48;2;0;0;0m" + onWhite},
      {"80807f", "\x1b[48;2;128;128;127m" + onWhite},  // luminance 127.886
      {"808080", "\x1b[48;2;128;128;128m" + onWhite},  // luminance 128 (127.99999999999999)
      {"818181", "\x1b[48;2;129;129;129m" + onBlack},
      {"0E8a16", "\x1b[48;2;14;138;22m" + onWhite},
      {"12345", ""},
      {"1234567", ""},
      {"##ffffff", ""},
      {"gg0000", ""},
      {"+f0000", ""},
      {"", ""},
  };
  colorOn(true);
  for (const auto& c : cases) {
    const auto [start, end] = labelColorStyle(c.hex);
    EXPECT_EQ(start, c.start) << c.hex;
    EXPECT_EQ(end, c.start.empty() ? "" : reset) << c.hex;
  }
  colorOn(false);
  EXPECT_EQ(labelColorStyle("ffffff"), std::make_pair(std::string(), std::string()));
}

TEST_F(OutputTest, ColorString) {
  const std::string start = "\x1b[48;2;238;7;1m\x1b[38;2;255;255;255m";
  const std::string open = "\x1b[48;2;14;138;22m\x1b[38;2;255;255;255m";
  const std::string author = "\x1b[48;2;64;120;192m\x1b[38;2;255;255;255m";
  const std::string reset = "\x1b[0m";
  colorOn(true);
  EXPECT_EQ(colorString("bug", "ee0701", false), start + "bug" + reset);
  EXPECT_EQ(colorString("bug", "#ee0701", true), "\xff" + start + "\xff" "bug\xff" + reset + "\xff");
  EXPECT_EQ(colorString("bug", "ee070", true), "bug");
  EXPECT_EQ(coloredState("open"), open + "open" + reset);
  EXPECT_EQ(coloredStateTabwriter("open"), "\xff" + open + "\xff" "open\xff" + reset + "\xff");
  EXPECT_EQ(coloredState("reopened"), "reopened");
  EXPECT_EQ(coloredAuthor("ana"), author + "ana" + reset);
  EXPECT_EQ(coloredAuthorTabwriter("ana"), "\xff" + author + "\xff" "ana\xff" + reset + "\xff");
  EXPECT_EQ(tabwriterEscape(""), "\xff\xff");
  colorOn(false);
  EXPECT_EQ(colorString("bug", "ee0701", true), "bug");
  EXPECT_EQ(coloredStateTabwriter("closed"), "closed");
}

TEST_F(OutputTest, StateColor) {
  EXPECT_EQ(stateColor("open"), "0e8a16");
  EXPECT_EQ(stateColor("closed"), "d73a4a");
  EXPECT_EQ(stateColor("merged"), "6f42c1");
  EXPECT_EQ(stateColor("Open"), "");
  EXPECT_EQ(stateColor(""), "");
}

TEST_F(OutputTest, RenderLabels) {
  const std::vector<std::vector<api::Label>> lists = {
      {},
      {{1, "bug", "ee0701", ""}},
      {{1, "bug", "ee0701", ""}, {2, "", "zzzzzz", ""}, {3, "good first issue", "#7057ff", ""}},
  };
  colorOn(false);
  for (const auto& labels : lists) {
    EXPECT_EQ(renderLabels(labels, false), api::LabelNames(labels));
    EXPECT_EQ(coloredLabelNamesTabwriter(labels), api::LabelNames(labels));
  }
  colorOn(true);
  const std::string bug = "\x1b[48;2;238;7;1m\x1b[38;2;255;255;255mbug\x1b[0m";
  EXPECT_EQ(coloredLabelNames(lists[2]),
            bug + ", , \x1b[48;2;112;87;255m\x1b[38;2;255;255;255mgood first issue\x1b[0m");
  EXPECT_EQ(coloredLabelNamesTabwriter(lists[1]),
            "\xff\x1b[48;2;238;7;1m\x1b[38;2;255;255;255m\xff" "bug\xff\x1b[0m\xff");
}

TEST_F(OutputTest, FormatCreated) {
  const std::vector<api::Label> crash = {{1, "crash", "000000", ""}};
  const std::vector<api::Label> two = {{1, "a", "", ""}, {2, "b", "", ""}};
  colorOn(false);
  EXPECT_EQ(formatCreated("issue", 12, {}, "Crash on start", ""), "Created issue #12 Crash on start");
  EXPECT_EQ(formatCreated("issue", 12, crash, "Crash on start", "origin"),
            "Created issue #12 [crash] Crash on start on origin");
  EXPECT_EQ(formatCreated("pull request", 3, two, "Fix", "upstream", {"(topic)", "draft"}),
            "Created pull request #3 [a, b] Fix (topic) draft on upstream");
  EXPECT_EQ(formatCreated("issue", 7, {}, "T", "", {"x"}), "Created issue #7 T x");
  colorOn(true);
  EXPECT_EQ(formatCreated("issue", 12, crash, "Crash on start", "origin"),
            "Created issue #12 [\x1b[48;2;0;0;0m\x1b[38;2;255;255;255mcrash\x1b[0m] Crash on start on origin");
}

api::HttpResponse response(int status, std::string body) {
  api::HttpResponse r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

TEST(WriteJSON, PrintsBodyIndented) {
  std::ostringstream out;
  writeJSON(response(200, R"([{"z":1.50,"a":"<&>","n":1e3},{}])"), out);
  EXPECT_EQ(out.str(),
            "[\n  {\n    \"z\": 1.50,\n    \"a\": \"\\u003c\\u0026\\u003e\",\n    \"n\": 1e3\n  },\n  {}\n]\n");
}

TEST(WriteJSON, FailuresPrintNothing) {
  const struct {
    api::HttpResponse in;
    std::string want;
  } cases[] = {
      {response(200, R"({"a":1} x)"), "invalid character 'x' after top-level value"},
      {response(200, ""), "unexpected end of JSON input"},
      {response(204, ""), "unexpected end of JSON input"},
      {response(404, R"({"message":"issue does not exist"})"), "404 Not Found: issue does not exist"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    try {
      writeJSON(c.in, out);
      ADD_FAILURE() << "no error for " << c.want;
    } catch (const base::Error& e) {
      EXPECT_EQ(std::string(e.what()), c.want);
    }
    EXPECT_EQ(out.str(), "") << c.want;
  }
}

}  // namespace
}  // namespace vorl::cli
