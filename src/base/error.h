#pragma once
// The one error type of the program: a message, optionally the exit status of a child process.
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorl::base {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, int exitStatus = -1)
      : std::runtime_error(message), exitStatus_(exitStatus) {}

  /// Exit status of the child process behind this error, or -1 when there is none.
  int exitStatus() const { return exitStatus_; }

 private:
  int exitStatus_;
};

/// "step: cause", keeping the cause's exit status so callers further up can still test it.
Error wrap(std::string_view step, const std::exception& cause);

/// The exit status carried by `e`, or -1.
int exitStatusOf(const std::exception& e);

}  // namespace vorl::base
