#pragma once
// The `help [command...]` command.
namespace vorl::cmd {

class Command;

/// Adds `help` to `root` unless it has one or has no sub-commands.
void addHelpCommand(Command& root);

}  // namespace vorl::cmd
