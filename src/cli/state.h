#pragma once
// Process-wide state of the command layer: set once before the tree runs (the colour decisions
// on first use), read afterwards.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorl::cmd {
class Command;
}

namespace vorl::cli {

/// A colour decision made on first use and fixed afterwards; the lock guards the first use.
struct ColorDecision {
  std::mutex lock;
  std::optional<bool> value;
};

struct ProcessState {
  std::vector<std::string> args;   ///< the argument vector after invocation-name rewriting
  std::string_view manPage;        ///< gzip-compressed troff; empty when the build has none
  cmd::Command* root = nullptr;    ///< the running tree, for the global flag values
  ColorDecision stdoutColor;       ///< whether standard output is coloured
  ColorDecision stderrColor;       ///< whether standard error is coloured
};

/// The one instance of the process state.
ProcessState& processState();

/// Values of the global flags of the running tree (defaults before parsing).
bool jsonOutput();
std::string colorMode();
bool debugEnabled();

}  // namespace vorl::cli
