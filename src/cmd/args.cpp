/*
 * Builds and enforces the argument-count rules. The factories store a kind and a number, and
 * `check` selects its test by that kind: it returns quietly when the rule holds and throws
 * otherwise. For None and Any the stored 0 is not compared with anything.
 */
#include "cmd/args.h"

#include "base/error.h"
#include "base/quote.h"
#include "cmd/command.h"

namespace vorl::cmd {

Args Args::none() { return {Kind::None, 0}; }
Args Args::exactly(int n) { return {Kind::Exactly, n}; }
Args Args::atLeast(int n) { return {Kind::AtLeast, n}; }
Args Args::atMost(int n) { return {Kind::AtMost, n}; }
Args Args::any() { return {Kind::Any, 0}; }

void Args::check(const Command& cmd, const std::vector<std::string>& args) const {
  const auto got = std::to_string(args.size());
  const auto want = std::to_string(n_);
  const auto count = static_cast<int>(args.size());
  switch (kind_) {
    case Kind::None:
      // Only the first stray word is named, even when several were given.
      if (!args.empty()) {
        throw base::Error("unknown command " + base::quote(args[0]) + " for " +
                          base::quote(cmd.commandPath()));
      }
      break;
    case Kind::Exactly:
      // For example, `exactly(2)` given three words reports "accepts 2 arg(s), received 3".
      if (count != n_) throw base::Error("accepts " + want + " arg(s), received " + got);
      break;
    case Kind::AtLeast:
      if (count < n_) {
        throw base::Error("requires at least " + want + " arg(s), only received " + got);
      }
      break;
    case Kind::AtMost:
      if (count > n_) throw base::Error("accepts at most " + want + " arg(s), received " + got);
      break;
    case Kind::Any:
      break;
  }
}

}  // namespace vorl::cmd
