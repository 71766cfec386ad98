/*
 * Tests how an editor command is chosen, split into arguments and run, and how a comment body is
 * taken from a flag, standard input or an editor. The fixture writes a shell script that acts as
 * the editor; a test points VISUAL or EDITOR at it, then reads back what the script recorded.
 * Terminals are passed in as a pair of flags, so no real terminal is needed.
 */
#include "cli/editor/editor.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <streambuf>

#include "base/error.h"
#include "error_of.h"
#include "base/file.h"
#include "env_var.h"

namespace vorl::cli {
namespace {

namespace fs = std::filesystem;

constexpr Terminals kTerminal{true, true};

// A scratch directory with a shell-script "editor" that records its arguments (one a line) in
// args, its file's mode in mode, and then runs the test's own commands on the file ("$f").
class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the finished
    // name is copied to dir_ afterwards.
    std::string pattern = (fs::temp_directory_path() / "vorl-editor-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directory(dir_ / "tmp");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Installs the editor with `action` as its last commands; returns the path to put in $EDITOR.
  std::string installEditor(const std::string& action) {
    const fs::path script = dir_ / "ed.sh";
    // The args file is emptied at each start, so it shows the latest run. After the loop f holds
    // the last argument, which is the file to edit. The temporary stream is closed at the end of
    // this statement, before the script is made executable and run; a script still open for
    // writing can fail to start.
    std::ofstream(script) << "#!/bin/sh\n"
                          << ": > '" << (dir_ / "args").string() << "'\n"
                          << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << (dir_ / "args").string()
                          << "'; f=\"$a\"; done\n"
                          << "stat -c %a \"$f\" > '" << (dir_ / "mode").string() << "' 2>/dev/null || :\n"
                          << action << "\n";
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
  }
  std::string recorded(const char* name) const {
    return fs::exists(dir_ / name) ? base::readFile((dir_ / name).string()) : "(not run)";
  }
  std::vector<std::string> leftInTmp() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "tmp")) names.push_back(entry.path().filename());
    return names;
  }

  fs::path dir_;
  // No value for these by default, so the settings of the person running the tests do not decide
  // the outcome.
  EnvVar visual_{"VISUAL", std::nullopt};
  EnvVar editor_{"EDITOR", std::nullopt};
  EnvVar noReedit_{"VORL_NO_REEDIT", std::nullopt};
};

TEST_F(EditorTest, EditorChoice) {
  // An empty VISUAL counts as unset and passes the choice on to EDITOR; a chosen value comes back
  // with its spaces untouched.
  const struct {
    std::optional<std::string> visual, editor;
    std::string want;
  } cases[] = {
      {std::nullopt, std::nullopt, "vi"},
      {"", "", "vi"},
      {"", "nano -w", "nano -w"},
      {" code --wait ", "nano", " code --wait "},
  };
  for (const auto& c : cases) {
    const EnvVar visual("VISUAL", c.visual), editor("EDITOR", c.editor);
    EXPECT_EQ(getEditor(), c.want);
  }
}

TEST_F(EditorTest, ArgumentVector) {
  using Argv = std::vector<std::string>;
  EXPECT_EQ(editorArgv("vim", "/t/f.md", 4), (Argv{"vim", "+4", "/t/f.md"}));
  EXPECT_EQ(editorArgv("vim", "/t/f.md", 0), (Argv{"vim", "/t/f.md"}));
  EXPECT_EQ(editorArgv("vim", "/t/f.md", -1), (Argv{"vim", "/t/f.md"}));
  // Words split at any Unicode white space; quotes are not special.
  EXPECT_EQ(editorArgv(" emacs\t-nw\u00a0'--eval x'\n", "f", 2), (Argv{"emacs", "-nw", "'--eval", "x'", "+2", "f"}));
  EXPECT_EQ(errorOf([] { editorArgv(" \t\u3000", "f", 1); }), "editor setting \" \\t\\u3000\" names no program");
}

TEST_F(EditorTest, OpensTheEditorOnTheFileAtALine) {
  const EnvVar editor("EDITOR", installEditor("") + " --flag");
  openEditorAtLine("/some/file.md", 4, kTerminal);
  EXPECT_EQ(recorded("args"), "--flag\n+4\n/some/file.md\n");
  openEditor("/other.md", kTerminal);
  EXPECT_EQ(recorded("args"), "--flag\n/other.md\n");
}

TEST_F(EditorTest, EditorFailures) {
  const EnvVar visual("VISUAL", installEditor("exit 3"));
  // The terminal check comes before the editor starts, which the missing args record confirms.
  EXPECT_EQ(errorOf([] { openEditorAtLine("f", 1, {true, false}); }), "stdout is not a terminal");
  EXPECT_EQ(recorded("args"), "(not run)");
  EXPECT_EQ(errorOf([] { openEditor("f", kTerminal); }), "exit status 3");
  const EnvVar missing("VISUAL", "vorl-no-such-editor -x");
  EXPECT_EQ(errorOf([] { openEditor("f", kTerminal); }),
            "exec: \"vorl-no-such-editor\": executable file not found in $PATH");
  const EnvVar blank("VISUAL", "   ");
  EXPECT_EQ(errorOf([] { openEditor("f", kTerminal); }), "editor setting \"   \" names no program");
}

TEST_F(EditorTest, InterruptsDuringTheEditorLeaveUsRunningAndAreRestoredAfterwards) {
  struct sigaction before {};
  ::sigaction(SIGINT, nullptr, &before);
  // $PPID is the process that started the script, here the test itself. Were SIGINT and SIGQUIT at
  // their default action while the editor runs, either would end the whole test run.
  const EnvVar editor("EDITOR", installEditor("kill -INT $PPID; kill -QUIT $PPID"));
  openEditor("f", kTerminal);
  struct sigaction after {};
  ::sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(EditorTest, BodyFromTheFlagOrThePipe) {
  const EnvVar editor("EDITOR", installEditor(""));
  std::istringstream pipe(" \n piped\ttext \n\n");
  EXPECT_EQ(resolveBody("  given  ", false, "vorl-comment-", pipe, {false, false}), "  given  ");
  EXPECT_EQ(pipe.tellg(), 0) << "standard input is not read when the flag gives the body";
  // An empty body with the second argument true still reads the pipe. The ends are trimmed and the
  // inner tab stays; the body from the flag was returned untrimmed above.
  EXPECT_EQ(resolveBody("", true, "vorl-comment-", pipe, {false, true}), "piped\ttext");
  std::istringstream empty;
  EXPECT_EQ(resolveBody("", false, "vorl-comment-", empty, {false, true}), "");
  // On a terminal, true as the second argument yields the empty body without an editor; false
  // opens one, as the next test shows.
  EXPECT_EQ(resolveBody("", true, "vorl-comment-", empty, kTerminal), "");
  EXPECT_EQ(recorded("args"), "(not run)");
}

TEST_F(EditorTest, BodyFromTheEditorInAPrivateTemporaryFile) {
  const EnvVar tmp("TMPDIR", (dir_ / "tmp").string());
  const EnvVar editor("EDITOR", installEditor("printf '\\n\\n  # kept\\n\\nbody\\n\\n' > \"$f\""));
  std::istringstream unused;
  // Blank edges are trimmed and the "#" line is kept: resolveBody treats it as text, not as a
  // template comment.
  EXPECT_EQ(resolveBody("", false, "vorl-comment-", unused, kTerminal), "# kept\n\nbody");
  const std::string file = recorded("args");
  EXPECT_TRUE(file.starts_with((dir_ / "tmp" / "vorl-comment-").string())) << file;
  EXPECT_TRUE(file.ends_with(".md\n")) << file;
  EXPECT_EQ(recorded("mode"), "600\n");
  EXPECT_EQ(leftInTmp(), std::vector<std::string>{});
}

TEST_F(EditorTest, BodyFailuresLeaveNoTemporaryFile) {
  const EnvVar tmp("TMPDIR", (dir_ / "tmp").string());
  std::istringstream unused;
  const auto body = [&](const Terminals& t) { return errorOf([&] { resolveBody("", false, "vorl-close-", unused, t); }); };

  const EnvVar failing("EDITOR", installEditor("echo text > \"$f\"; exit 3"));
  EXPECT_EQ(body(kTerminal), "editor: exit status 3");
  EXPECT_EQ(body({true, false}), "editor: stdout is not a terminal");
  const EnvVar deleting("EDITOR", installEditor("rm \"$f\""));
  // The editor succeeds here, but its file is gone, so the error comes from reading it back.
  EXPECT_TRUE(body(kTerminal).starts_with("open " + (dir_ / "tmp" / "vorl-close-").string())) << body(kTerminal);
  EXPECT_EQ(leftInTmp(), std::vector<std::string>{});

  const EnvVar missingDir("TMPDIR", (dir_ / "absent").string());
  EXPECT_EQ(body(kTerminal), "creating temp file: open " + (dir_ / "absent").string() +
                                 "/vorl-close-XXXXXX.md: No such file or directory");
}

TEST_F(EditorTest, UnreadableStandardInput) {
  // A stream whose reads fail as a broken pipe or device would.
  struct FailingBuffer : std::streambuf {
    // An istream's own read functions catch this and set badbit, by default without rethrowing, so
    // a failed read looks like the end of input unless the stream state is checked.
    int_type underflow() override { throw std::ios_base::failure("device gone"); }
  } failing;
  std::istream in(&failing);
  EXPECT_TRUE(errorOf([&] { resolveBody("", false, "vorl-comment-", in, {false, true}); }).starts_with("reading stdin: "));
}

TEST_F(EditorTest, ReEditNeedsATerminalAndNoOptOut) {
  // Whether VORL_NO_REEDIT is empty matters, not what it says: "0" opts out as well.
  const struct {
    std::optional<std::string> noReedit;
    bool stdinTerminal;
    bool want;
  } cases[] = {
      {std::nullopt, true, true},
      {"", true, true},
      {"0", true, false},
      {std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    const EnvVar noReedit("VORL_NO_REEDIT", c.noReedit);
    EXPECT_EQ(reEditEnabled({c.stdinTerminal, true}), c.want) << c.noReedit.value_or("(unset)");
  }
}

}  // namespace
}  // namespace vorl::cli
