/*
 * Checks when terminal output is coloured and what the coloured and plain texts look like. A
 * Context derives its colour decision from the session's flag, the environment, a completion
 * request and the stream itself; a Palette then applies or omits the escape codes. The colour
 * tests swap the process's own standard streams and variables, so these changes are tied to scopes
 * and must be undone in reverse order. The later tests cover the field table and the printing of
 * JSON answers, which writes either a complete document or nothing.
 */
#include "cli/core/output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>

#include "base/error.h"
#include "base/terminal_text.h"
#include "cli/core/context.h"
#include "cmd/command.h"
#include "env_var.h"

namespace vorl::cli {
namespace {

using OptString = std::optional<std::string>;

// Puts `other` (a pipe's write end or a terminal) in place of `fd` for the life of the object.
class Redirect {
 public:
  // The duplicate in `saved_` keeps the original stream open while `fd` points elsewhere.
  Redirect(int fd, int other) : fd_(fd), saved_(::dup(fd)) {
    // Text still buffered by stdio belongs to the old target; without the flush it would come out
    // on the new one.
    std::fflush(nullptr);
    ::dup2(other, fd);
  }
  ~Redirect() {
    // Flushed again before the descriptor is put back, so text written during the redirection does
    // not leak into the original stream.
    std::fflush(nullptr);
    ::dup2(saved_, fd_);
    ::close(saved_);
  }

 private:
  int fd_;
  int saved_;
};

// Supplies a descriptor that is not a terminal and owns both ends. Declare it before the Redirect
// that uses it: locals are destroyed in reverse order, so the stream is restored before the pipe
// closes.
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

// A run's context over a session whose --color the tests set, and palettes of either state.
class OutputTest : public ::testing::Test {
 protected:
  // Builds a new Context for each question, so a decision kept by an earlier one cannot affect the
  // result.
  bool colorOf(int fd, bool completing) {
    Context ctx(session_, command_, completing);
    return ctx.computeColor(fd);
  }
  void setColorFlag(const std::string& value) { session_.global.color = value; }

  // Shared by the contexts of one test; setColorFlag changes it in place, even for a Context that
  // already exists.
  Session session_;
  cmd::Command command_{"vorl", ""};
  const Palette on_{true};
  const Palette off_{false};
};

TEST_F(OutputTest, ColorRule) {
  // The first rule that applies decides: the flag "never" or "always", then a non-empty NO_COLOR,
  // then a non-empty CLICOLOR_FORCE, then a completion request, which colours stdout alone. With
  // none of these a pipe gets no colour. "Always" with a capital is not recognised and gives the
  // same result as "auto".
  const struct {
    const char* name;
    std::string flag;
    OptString noColor, force;
    bool completing;
    bool wantStdout, wantStderr;
  } cases[] = {
      {"pipe, nothing set", "auto", {}, {}, false, false, false},
      {"never beats everything", "never", {}, "1", true, false, false},
      {"always beats NO_COLOR", "always", "1", {}, false, true, true},
      {"NO_COLOR beats CLICOLOR_FORCE", "auto", "1", "1", false, false, false},
      {"CLICOLOR_FORCE", "auto", {}, "yes", false, true, true},
      {"empty variables count as unset", "auto", "", "", false, false, false},
      {"empty NO_COLOR leaves CLICOLOR_FORCE", "auto", "", "1", false, true, true},
      {"completion request colours stdout only", "auto", {}, {}, true, true, false},
      {"NO_COLOR beats a completion request", "auto", "1", {}, true, false, false},
      {"flag values are exact", "Always", {}, {}, false, false, false},
  };
  std::vector<std::pair<bool, bool>> got;
  {
    // Both streams go to pipes while deciding; failures are reported once they are back.
    Pipe out, err;
    Redirect stdoutToPipe(STDOUT_FILENO, out.writeEnd());
    Redirect stderrToPipe(STDERR_FILENO, err.writeEnd());
    for (const auto& c : cases) {
      setColorFlag(c.flag);
      EnvVar noColor("NO_COLOR", c.noColor);
      EnvVar force("CLICOLOR_FORCE", c.force);
      // One entry per case in table order, so the index links a result to its expectation later.
      got.emplace_back(colorOf(STDOUT_FILENO, c.completing), colorOf(STDERR_FILENO, c.completing));
    }
  }
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].first, cases[i].wantStdout) << cases[i].name;
    EXPECT_EQ(got[i].second, cases[i].wantStderr) << cases[i].name;
  }
}

TEST_F(OutputTest, ACompletionWordAmongTheArgumentsColoursStdout) {
  // Has the effect of the `completing` argument, which stays false in the calls below.
  session_.completionRequest = true;
  std::vector<bool> got;
  {
    Pipe out, err;
    Redirect stdoutToPipe(STDOUT_FILENO, out.writeEnd());
    Redirect stderrToPipe(STDERR_FILENO, err.writeEnd());
    EnvVar force("CLICOLOR_FORCE", {});
    {
      // This block ends before NO_COLOR is set to "1", so the third result is the one taken with
      // it set.
      EnvVar noColor("NO_COLOR", {});
      got = {colorOf(STDOUT_FILENO, false), colorOf(STDERR_FILENO, false)};
    }
    EnvVar noColor("NO_COLOR", "1");
    got.push_back(colorOf(STDOUT_FILENO, false));
  }
  EXPECT_EQ(got, (std::vector<bool>{true, false, false}));
}

TEST_F(OutputTest, ColorOnTerminal) {
  // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test process.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminal";
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  {
    EnvVar noColor("NO_COLOR", {});
    EnvVar force("CLICOLOR_FORCE", {});
    Redirect stderrToTerminal(STDERR_FILENO, terminal);
    // Colour comes from the terminal itself here, as the flag is untouched and both variables were
    // given no value.
    const bool onTerminal = colorOf(STDERR_FILENO, false);
    setColorFlag("never");
    const bool neverOnTerminal = colorOf(STDERR_FILENO, false);
    // Placed after the "never" check, so that result depends on the flag alone; the flag then
    // returns to "auto" to let the variable decide.
    EnvVar noColorSet("NO_COLOR", "1");
    setColorFlag("auto");
    const bool noColorOnTerminal = colorOf(STDERR_FILENO, false);
    EXPECT_TRUE(onTerminal);
    EXPECT_FALSE(neverOnTerminal);
    EXPECT_FALSE(noColorOnTerminal);
  }
  ::close(terminal);
  ::close(master);
}

// The first palette() call fixes the decision for that Context, so changing the flag to "never"
// has no effect on it. A new Context reads the flag again.
TEST_F(OutputTest, DecisionIsMadeOncePerRun) {
  Context ctx(session_, command_);
  setColorFlag("always");
  EXPECT_TRUE(ctx.palette().on());
  setColorFlag("never");
  EXPECT_TRUE(ctx.palette().on());
  Context next(session_, command_);
  EXPECT_FALSE(next.palette().on());
}

TEST_F(OutputTest, LabelColorStyle) {
  const std::string reset = "\x1b[0m";
  const std::string onWhite = "\x1b[38;2;255;255;255m";
  const std::string onBlack = "\x1b[38;2;0;0;0m";
  // The start code sets the label colour as background and picks black or white text by luminance.
  // Black needs more than 128: "808080" still gets white and "818181" gets black. One leading # is
  // allowed, followed by exactly six hex digits; "+f0000" has the right length but a sign is not a
  // digit.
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
  for (const auto& c : cases) {
    const auto [start, end] = on_.labelColorStyle(c.hex);
    EXPECT_EQ(start, c.start) << c.hex;
    // An invalid colour gives an empty end code as well, so no stray reset is printed around plain
    // text.
    EXPECT_EQ(end, c.start.empty() ? "" : reset) << c.hex;
  }
  EXPECT_EQ(off_.labelColorStyle("ffffff"), std::make_pair(std::string(), std::string()));
}

// The colour codes are bracketed so the column writer keeps them whole and the terminal
// stream lets them through; what the terminal receives is checked through that stream.
std::string shown(const std::string& s) { return base::terminalText(s); }

TEST_F(OutputTest, ColorString) {
  const std::string start = "\x1b[48;2;238;7;1m\x1b[38;2;255;255;255m";
  const std::string open = "\x1b[48;2;14;138;22m\x1b[38;2;255;255;255m";
  const std::string author = "\x1b[48;2;64;120;192m\x1b[38;2;255;255;255m";
  const std::string reset = "\x1b[0m";
  // The literal is split before "bug" because b is a hex digit and would otherwise be read as part
  // of the \xff escape.
  EXPECT_EQ(on_.colorString("bug", "#ee0701"), "\xff" + start + "\xff" "bug\xff" + reset + "\xff");
  EXPECT_EQ(shown(on_.colorString("bug", "ee0701")), start + "bug" + reset);
  // With five digits the colour is invalid and the text comes back without codes or brackets.
  EXPECT_EQ(on_.colorString("bug", "ee070"), "bug");
  EXPECT_EQ(shown(on_.coloredState("open")), open + "open" + reset);
  EXPECT_EQ(on_.coloredState("reopened"), "reopened");
  EXPECT_EQ(shown(on_.coloredAuthor("ana")), author + "ana" + reset);
  // Even empty text gets both bracket bytes.
  EXPECT_EQ(tabwriterEscape(""), "\xff\xff");
  EXPECT_EQ(off_.colorString("bug", "ee0701"), "bug");
  EXPECT_EQ(off_.coloredState("closed"), "closed");
}

// States are matched in exact lower case. Others give an empty string, which labelColorStyle
// treats as no colour, so coloredState returns such a state unchanged.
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
  // Without colour the result must equal the plain joined names, for the empty list too.
  for (const auto& labels : lists) EXPECT_EQ(off_.renderLabels(labels), api::joinedLabelNames(labels));
  const std::string bug = "\x1b[48;2;238;7;1m\x1b[38;2;255;255;255mbug\x1b[0m";
  // The second label has an empty name and an invalid colour: it adds no codes but keeps its
  // place, which leaves two separators in a row.
  EXPECT_EQ(shown(on_.renderLabels(lists[2])),
            bug + ", , \x1b[48;2;112;87;255m\x1b[38;2;255;255;255mgood first issue\x1b[0m");
  EXPECT_EQ(on_.renderLabels(lists[1]), "\xff\x1b[48;2;238;7;1m\x1b[38;2;255;255;255m\xff" "bug\xff\x1b[0m\xff");
}

// Labels go in brackets before the title, extra words after it, and the remote comes last. An
// empty part disappears together with its brackets, its space or the word "on".
TEST_F(OutputTest, FormatCreated) {
  const std::vector<api::Label> crash = {{1, "crash", "000000", ""}};
  const std::vector<api::Label> two = {{1, "a", "", ""}, {2, "b", "", ""}};
  EXPECT_EQ(off_.formatCreated("issue", 12, {}, "Crash on start", ""), "Created issue #12 Crash on start");
  EXPECT_EQ(off_.formatCreated("issue", 12, crash, "Crash on start", "origin"),
            "Created issue #12 [crash] Crash on start on origin");
  EXPECT_EQ(off_.formatCreated("pull request", 3, two, "Fix", "upstream", {"(topic)", "draft"}),
            "Created pull request #3 [a, b] Fix (topic) draft on upstream");
  EXPECT_EQ(off_.formatCreated("issue", 7, {}, "T", "", {"x"}), "Created issue #7 T x");
  EXPECT_EQ(shown(on_.formatCreated("issue", 12, crash, "Crash on start", "origin")),
            "Created issue #12 [\x1b[48;2;0;0;0m\x1b[38;2;255;255;255mcrash\x1b[0m] Crash on start on origin");
}

TEST(FieldTable, RowsWithValuesAndTheBody) {
  std::ostringstream out;
  // A row whose value is nullopt is left out, while an empty string keeps its row with a blank
  // cell. An empty body also drops the rule that would precede it.
  writeFieldTable(out, "#7 Title", {{"State", "open"}, {"Assignee", std::nullopt}, {"Labels", ""}}, "");
  EXPECT_EQ(out.str(), "# #7 Title\n\n| Field | Value |\n|-------|-------|\n| State | open |\n| Labels |  |\n");
  std::ostringstream withBody;
  writeFieldTable(withBody, "x", {}, "text");
  EXPECT_EQ(withBody.str(), "# x\n\n| Field | Value |\n|-------|-------|\n\n---\n\ntext\n");
}

api::HttpResponse response(int status, std::string body) {
  api::HttpResponse r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

// The --json rule as commands meet it: the answer re-indented on standard output, or an error
// and nothing written.
std::string printedJSON(const api::HttpResponse& answer, std::ostringstream& out, const std::string& method = "GET") {
  Session session;
  cmd::Command command("vorl", "");
  command.setOut(out);
  Context ctx(session, command);
  try {
    // The method is passed along because it decides whether an empty answer is an error.
    ctx.printAnswer(api::Request{method, "x", std::nullopt}, answer);
    return "";
  } catch (const base::Error& e) {
    return e.what();
  }
}

TEST(PrintJSON, PrintsBodyIndented) {
  std::ostringstream out;
  EXPECT_EQ(printedJSON(response(200, R"([{"z":1.50,"a":"<&>","n":1e3},{}])"), out), "");
  EXPECT_EQ(out.str(),
            "[\n  {\n    \"z\": 1.50,\n    \"a\": \"\\u003c\\u0026\\u003e\",\n    \"n\": 1e3\n  },\n  {}\n]\n");
}

TEST(PrintJSON, FailuresPrintNothing) {
  // In the first case a valid object precedes the stray x, yet nothing may be printed, so the
  // whole body has to be checked before output starts. An empty body is an error for GET but
  // accepted for PATCH, POST and DELETE.
  const struct {
    api::HttpResponse in;
    std::string method, want;
  } cases[] = {
      {response(200, R"({"a":1} x)"), "GET", "invalid character 'x' after top-level value"},
      {response(200, "  "), "GET", "unexpected end of JSON input"},
      {response(200, ""), "GET", "unexpected end of JSON input"},  // a read always has a document
      {response(200, ""), "PATCH", ""},  // a change may answer with nothing: nothing to print
      {response(201, ""), "POST", ""},
      {response(204, ""), "DELETE", ""},
      {response(404, R"({"message":"issue does not exist"})"), "GET", "404 Not Found: issue does not exist"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    EXPECT_EQ(printedJSON(c.in, out, c.method), c.want);
    EXPECT_EQ(out.str(), "") << c.want;
  }
}

}  // namespace
}  // namespace vorl::cli
