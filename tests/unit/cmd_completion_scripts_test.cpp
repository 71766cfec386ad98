#include "cmd/completion_scripts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>


namespace vorl::cmd {
namespace {

TEST(CmdCompletionScripts, EachShellCallsBackIntoTheProgram) {
  const struct {
    Shell shell;
    std::vector<std::string> wants;
  } cases[] = {
      {Shell::Bash, {"\"${words[0]}\" __completeNoDesc", "complete -o default -F __app_complete app"}},
      {Shell::Zsh, {"#compdef app", "__complete \"${(@)words[2,CURRENT]}\"", "compdef __app_complete app"}},
      {Shell::Fish, {"__complete $args \"$current\"", "complete -c app -f -k -a '(__app_complete)'"}},
      {Shell::PowerShell, {"& $program __complete @rest", "-CommandName 'app'"}},
  };
  for (const auto& c : cases) {
    const std::string script = completionScript(c.shell, "app");
    for (const auto& want : c.wants) EXPECT_NE(script.find(want), std::string::npos) << c.wants.front() << ": " << want;
  }
}

// No PowerShell runs here: its script is read for the protocol it speaks.
TEST(CmdCompletionScripts, PowerShellSpeaksTheProtocol) {
  const std::string script = completionScript(Shell::PowerShell, "app");
  const char* wants[] = {
      "& $program __complete @rest",                                // asks with descriptions
      "$out[-1] -notmatch '^:(\\d+)$'",                            // reads the final directive line
      "if ($directive -band 1) { return '' }",                      // error: nothing at all
      "if (-not ($directive -band 2)) { $text += ' ' }",            // a space unless "no space"
      "if ($directive -band 4) { return '' }",                      // no file names
      "if (-not ($directive -band 32)) { $results = $results | Sort-Object ListItemText }",  // keep order
      "$parts = $entry -split \"`t\", 2",                          // value and description
      "CompletionResult]::new($text, $value, 'ParameterValue', $tip)",  // the description as tool tip
  };
  for (const char* want : wants) EXPECT_NE(script.find(want), std::string::npos) << want;
}

TEST(CmdCompletionScripts, FunctionNamesAreSanitised) {
  const std::string script = completionScript(Shell::Bash, "git-app");
  EXPECT_NE(script.find("complete -o default -F __git_app_complete git-app\n"), std::string::npos);
}

// Runs the bash script against a stand-in for the program that records its arguments and
// prints a canned answer, then shows what bash would offer.
class BashScript : public ::testing::Test {
 protected:
  struct Outcome {
    std::string args;   // as the program received them, each followed by '|'
    std::string reply;  // COMPREPLY joined by spaces
  };

  Outcome complete(const std::string& line, const std::string& canned) {
    char path[] = "/tmp/vorl-cmdtest-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    close(fd);
    {
      std::ofstream script(path);
      script << completionScript(Shell::Bash, "app")
             << "argsfile=$(mktemp)\n"
                "app() { printf '%s|' \"$@\" > \"$argsfile\"; printf '%b' \"$CANNED\"; }\n"
                "COMP_LINE=\"$LINE\"; COMP_POINT=${#COMP_LINE}\n"
                "__app_complete\n"
                "printf 'args=%s\\n' \"$(cat \"$argsfile\")\"\n"
                "printf 'reply=%s\\n' \"${COMPREPLY[*]}\"\n"
                "rm -f \"$argsfile\"\n";
    }
    setenv("LINE", line.c_str(), 1);
    setenv("CANNED", canned.c_str(), 1);
    std::string output;
    if (FILE* pipe = popen(("bash --norc --noprofile " + std::string(path) + " 2>/dev/null").c_str(), "r")) {
      std::array<char, 512> buf{};
      while (const std::size_t n = fread(buf.data(), 1, buf.size(), pipe)) output.append(buf.data(), n);
      pclose(pipe);
    }
    unlink(path);
    unsetenv("LINE");
    unsetenv("CANNED");
    Outcome outcome;
    const auto argsAt = output.find("args=");
    const auto replyAt = output.find("\nreply=");
    EXPECT_TRUE(argsAt != std::string::npos && replyAt != std::string::npos) << output;
    if (argsAt == std::string::npos || replyAt == std::string::npos) return outcome;
    outcome.args = output.substr(argsAt + 5, replyAt - argsAt - 5);
    outcome.reply = output.substr(replyAt + 7);
    if (!outcome.reply.empty() && outcome.reply.back() == '\n') outcome.reply.pop_back();
    return outcome;
  }
};

TEST_F(BashScript, CompletesFromTheProgramsAnswer) {
  if (std::system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "bash not installed";
  const struct {
    std::string line, canned, args, reply;
  } cases[] = {
      {"app re", "remote\\n:4\\n", "__completeNoDesc|re|", "remote"},
      {"app re", "remote\\nrelease\\n:4\\n", "__completeNoDesc|re|", "remote release"},
      {"app issue ", "list\\nshow\\n:4\\n", "__completeNoDesc|issue||", "list show"},
      // Only the text after '=' is replaced by bash, and candidates are filtered by the word.
      {"app list --color=al", "--color=always\\n--color=auto\\n:4\\n", "__completeNoDesc|list|--color=al|",
       "always"},
      {"app label add 1 go", "good first\\n:36\\n", "__completeNoDesc|label|add|1|go|", "good\\ first"},
      {"app list -L bug,go", "bug,good first\\n:6\\n", "__completeNoDesc|list|-L|bug,go|", "bug,good\\ first"},
      {"app x", "xa\\n:1\\n", "__completeNoDesc|x|", ""},     // error: nothing
      {"app x", "xa\\n", "__completeNoDesc|x|", ""},          // no directive line: nothing of ours
  };
  for (const auto& c : cases) {
    const Outcome got = complete(c.line, c.canned);
    EXPECT_EQ(got.args, c.args) << c.line;
    EXPECT_EQ(got.reply, c.reply) << c.line;
  }
}

}  // namespace
}  // namespace vorl::cmd
