#pragma once
// What is truly per process in the command layer, set once by the entry point before the tree
// runs: the argument vector after invocation-name rewriting and the embedded manual page.
// Everything that depends on a run (global flags, colour decisions, clients) is in Context.
#include <string>
#include <string_view>
#include <vector>

namespace vorl::cli {

struct ProcessState {
  std::vector<std::string> args;  ///< the argument vector after invocation-name rewriting
  std::string_view manPage;       ///< gzip-compressed troff; empty when the build has none
};

/// The one instance of the process state.
ProcessState& processState();

/// The version line: invocation name, version, executable path.
std::string versionLine();

}  // namespace vorl::cli
