#pragma once
// Examples of commands, kept in one place: the manual page. Each command's entry there ends
// with an "Examples:" block of command lines; a command's help ends with the lines that run it.
#include <string>
#include <string_view>
#include <vector>

#include "cmd/command.h"

namespace vorl::cli {

/// The lines of every "Examples:" block of the troff text `page` (the lines between the .nf
/// and .fi that follow it), with troff's escapes resolved.
std::vector<std::string> exampleLines(std::string_view page);

/// The command an example line runs under `root`: the words after "vorl" followed through the
/// sub-commands up to the first word that is none; nullptr for a line that is no vorl command.
const cmd::Command* commandOfExample(const cmd::Command& root, std::string_view line);

/// The examples of `command` among the example `lines`: those that run it; for a group that
/// runs nothing itself, three of its sub-commands' (the first of each, then the second...).
std::vector<std::string> examplesOf(const cmd::Command& command, const std::vector<std::string>& lines);

/// examplesOf `command` in the embedded manual page (none when the build has none).
std::vector<std::string> manualExamples(const cmd::Command& command);

}  // namespace vorl::cli
