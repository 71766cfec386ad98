#pragma once
// Reading a value that must not be seen: from a pipe or file whole, or typed at a terminal
// with echo off. The value never passes through argv, the environment or a file of ours.
#include <ostream>
#include <string>
#include <string_view>

namespace vorl::base {

/// Reads from descriptor `fd`. A terminal: turns echo off, writes `prompt` on that terminal
/// (on `out` when it cannot), reads one line and restores the terminal (also when
/// interrupted). Anything else: reads to the end.
/// One trailing line break ("\n" or "\r\n") is removed. Throws Error when the read fails.
std::string readHidden(int fd, std::ostream& out, std::string_view prompt);

}  // namespace vorl::base
