#pragma once
// Reading a command line against the tree: which command it names, and its flags.
#include <string>
#include <vector>

namespace vorl::cmd {

class Command;
struct Flag;

/// The command named by the leading words, and the words left for it (flags and arguments).
struct Resolved {
  Command* command;
  std::vector<std::string> rest;
};

/// Walks from `root` down by sub-command names or aliases; flags may stand between the names.
Resolved findCommand(Command& root, const std::vector<std::string>& args);

/// Sets the flags of `cmd` from `args` and returns the positional arguments.
/// Throws base::Error for unknown flags, missing or invalid values.
std::vector<std::string> parseFlags(Command& cmd, const std::vector<std::string>& args);

/// What a flag word leaves open: whether the next word is its value, and for which known flag.
struct PendingValue {
  bool needsValue = false;
  Flag* flag = nullptr;  // null for an unknown flag that is assumed to take a value
};

/// Examines a word that begins with '-' (and is not "--") without changing any flag.
PendingValue pendingValue(Command& cmd, const std::string& word);

/// True for "-x", "--name" and the like; "-" alone and "--" are not flag words.
bool isFlagWord(const std::string& word);

/// True for a word that reads as a negative number or quantity ("-1", "-2.5", "-10m"): a dash
/// and a digit, when `cmd` has no flag of that digit as shorthand. Such a word is a
/// positional argument, not a flag.
bool isNegativeNumber(Command& cmd, const std::string& word);

}  // namespace vorl::cmd
