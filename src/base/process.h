#pragma once
// Child processes started with an explicit argument vector (never a shell) and always waited for.
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace vorl::base {

enum class StreamMode { Capture, Inherit, Discard };

struct ProcessSpec {
  std::vector<std::string> argv;           ///< argv[0] is looked up on PATH
  std::string dir;                         ///< working directory; empty: the process's own
  std::optional<std::string> input;        ///< text for standard input; none: empty input
  bool inheritStdin = false;               ///< the child reads our standard input (editor, man)
  StreamMode out = StreamMode::Capture;
  StreamMode err = StreamMode::Capture;
  std::vector<std::string> extraEnv;       ///< "KEY=VALUE" entries added to our environment
};

struct ProcessResult {
  std::string out;         ///< captured standard output
  std::string err;         ///< captured standard error
  int exitStatus = -1;     ///< exit status when the child exited normally, else -1
  int signal = 0;          ///< the signal that ended the child, else 0
  std::string startError;  ///< why the child could not be started, else empty

  bool ok() const { return startError.empty() && signal == 0 && exitStatus == 0; }
  /// "exit status N", "signal: NAME" or the start error; carries the exit status.
  Error error() const;
};

/// Runs the child to completion; reading and writing its pipes cannot deadlock.
ProcessResult runProcess(const ProcessSpec& child);

}  // namespace vorl::base
