#pragma once
// Shell scripts that hand completion requests back to the program.
#include <string>

namespace vorl::cmd {

/// The shells a script can be written for.
enum class Shell { Bash, Zsh, Fish, PowerShell };

/// The completion script for `shell`, completing the program called `program`.
std::string completionScript(Shell shell, const std::string& program);

}  // namespace vorl::cmd
