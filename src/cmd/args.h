#pragma once
// Rules on the number of positional arguments, checked before a handler runs.
#include <functional>
#include <string>
#include <vector>

namespace vorl::cmd {

class Command;

/// Checks the content of one positional argument before the handler runs; throws base::Error
/// with the user-facing message.
using ArgValidator = std::function<void(const std::string& arg)>;

/// An argument-count rule of a command.
class Args {
 public:
  /// No positional argument at all; any word is reported as an unknown command.
  static Args none();
  /// Exactly `n` arguments.
  static Args exactly(int n);
  /// `n` or more arguments.
  static Args atLeast(int n);
  /// At most `n` arguments.
  static Args atMost(int n);
  /// No rule.
  static Args any();

  /// Throws base::Error with the user-facing message when `args` break the rule.
  void check(const Command& cmd, const std::vector<std::string>& args) const;

 private:
  enum class Kind { None, Exactly, AtLeast, AtMost, Any };
  Args(Kind kind, int n) : kind_(kind), n_(n) {}
  Kind kind_;
  int n_;
};

}  // namespace vorl::cmd
