// The shell scripts that hand completion requests back to vorl, one command per shell.
#include <string>

#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "cmd/completion_scripts.h"

namespace vorl::cli {
namespace {

// Each shell's command differs only in its texts and in the shell value that the lambda copies,
// since it runs long after this function returned. For "bash" the short text reads "Generate the
// autocompletion script for bash", and the long text ends with `load` on a line of its own behind
// a tab.
CommandEntry scriptCommand(const std::string& name, cmd::Shell shell, const std::string& load) {
  // The parent "completion" has to stay the same word as the group that completionCommands()
  // declares at the root.
  return command("completion", CommandDecl<>{
                                   .use = name,
                                   .shortText = "Generate the autocompletion script for " + name,
                                   .json = JsonRule::None,
                                   .scope = Scope::None,
                                   .args = cmd::Args::none(),
                                   .run = [shell](Context& ctx, const NoOptions&, const Args&) {
                                     // The script gets the name of the tree's root command, while
                                     // the `load` lines shown in the help spell out vorl.
                                     ctx.out() << cmd::completionScript(shell, ctx.command().root().name());
                                   },
                                   .longText = "Generate the autocompletion script for " + name +
                                               ".\n\nTo load completions in your current shell session:\n\n\t" +
                                               load + "\n",
                               });
}

}  // namespace

// A further shell needs its own row here, with the line that loads its script.
CommandTable completionCommands() {
  return {
      group("", "completion", "Generate the autocompletion script for the specified shell",
            "Generate the autocompletion script for vorl for the specified shell.\nSee each sub-command's help for "
            "how to use the generated script."),
      scriptCommand("bash", cmd::Shell::Bash, "source <(vorl completion bash)"),
      scriptCommand("zsh", cmd::Shell::Zsh, "source <(vorl completion zsh)"),
      scriptCommand("fish", cmd::Shell::Fish, "vorl completion fish | source"),
      scriptCommand("powershell", cmd::Shell::PowerShell, "vorl completion powershell | Out-String | Invoke-Expression"),
  };
}

}  // namespace vorl::cli
