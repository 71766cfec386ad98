#pragma once
// Shell completion: what completion functions return, and the commands through which the
// shell scripts ask the running program for candidates.
#include <functional>
#include <string>
#include <vector>

namespace vorl::cmd {

class Command;

/// Hints to the shell; bit flags that may be combined.
enum Directive : unsigned {
  DirectiveDefault = 0,
  DirectiveError = 1,
  DirectiveNoSpace = 2,
  DirectiveNoFileComp = 4,
  DirectiveKeepOrder = 32,
};

/// Candidates ("value" or "value\tdescription") and how the shell should treat them.
struct Completion {
  std::vector<std::string> candidates;
  unsigned directive = DirectiveDefault;
};

/// Produces candidates for a positional argument or a flag value; `args` are the positional
/// arguments before the word being completed. May throw.
using CompletionFunc = std::function<Completion(Command& cmd, const std::vector<std::string>& args,
                                                const std::string& toComplete)>;

/// Adds the hidden `__complete` / `__completeNoDesc`, through which the shell scripts
/// (completion_scripts.h) ask for candidates.
void addCompletionRequests(Command& root);

}  // namespace vorl::cmd
