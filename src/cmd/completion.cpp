/*
 * Answers the shell's completion requests: hidden commands take a partial command line as plain
 * words and print one candidate per line, then a last line with a colon and the directive number.
 * The words before the last pick the command and are parsed into its flags; the last word is then
 * completed as a flag value, a flag name, or a sub-command or argument, tried in that order. Flags
 * start from their defaults because the run of the hidden command has already reset the tree.
 * Printing starts once the whole result is known.
 */
#include "cmd/completion.h"

#include <algorithm>
#include <ostream>

#include "cmd/command.h"
#include "cmd/parse.h"

namespace vorl::cmd {
namespace {

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Candidates for a flag's value; `head` ("--flag=") is put back in front of each.
Completion completeFlagValue(Command& cmd, Flag* flag, const std::vector<std::string>& rest,
                             const std::string& partial, const std::string& head) {
  // Parsing comes first because the completion function may read other flags through `cmd` and
  // needs the positionals found so far.
  const std::vector<std::string> positionals = parseFlags(cmd, rest);
  if (flag == nullptr || !flag->completion) return {};
  Completion result = flag->completion(cmd, positionals, partial);
  // For "--format=js" the function gets "js"; its answer "json" becomes "--format=json", since the
  // scripts compare candidates with the whole word.
  for (auto& candidate : result.candidates) candidate.insert(0, head);
  return result;
}

Completion completeFlagNames(Command& cmd, const std::string& toComplete) {
  std::vector<Flag*> flags = cmd.allFlags();
  std::sort(flags.begin(), flags.end(), [](const Flag* a, const Flag* b) { return a->name < b->name; });
  Completion result{{}, DirectiveNoFileComp};
  for (const Flag* flag : flags) {
    // Giving a single-valued flag twice only overrides it; lists accumulate.
    if (flag->hidden || (flag->changed && flag->type != FlagType::StringList)) continue;
    // The pointer comparison keeps such a flag off the list of every command except the one whose
    // own persistent set holds it.
    if (flag->ownHelpOnly && cmd.persistentFlags().find(flag->name) != flag) continue;
    if (startsWith("--" + flag->name, toComplete)) {
      result.candidates.push_back("--" + flag->name + "\t" + flag->usage);
    }
    // Shorthands are offered for a lone "-" and dropped as soon as a second character is typed.
    if (toComplete == "-" && flag->shorthand != 0) {
      result.candidates.push_back(std::string("-") + flag->shorthand + "\t" + flag->usage);
    }
  }
  return result;
}

Completion completeArgs(Command& cmd, const std::vector<std::string>& positionals,
                        const std::string& toComplete) {
  Completion result;
  if (!cmd.commands().empty() && positionals.empty()) {
    result.directive = DirectiveNoFileComp;
    for (const Command* child : cmd.visibleCommands()) {
      if (startsWith(child->name(), toComplete)) {
        result.candidates.push_back(child->name() + "\t" + child->shortText);
      }
    }
  }
  // The function's candidates join the sub-commands, but its directive replaces theirs, so a
  // default directive allows file names again.
  if (cmd.validArgsFunction) {
    Completion own = cmd.validArgsFunction(cmd, positionals, toComplete);
    result.candidates.insert(result.candidates.end(), own.candidates.begin(), own.candidates.end());
    result.directive = own.directive;
  }
  return result;
}

// `words` is a partial command line; its last word (possibly empty) is being completed.
Completion complete(Command& root, std::vector<std::string> words) {
  const std::string toComplete = words.empty() ? "" : words.back();
  if (!words.empty()) words.pop_back();
  // The unfinished word is already removed, so it cannot be mistaken for a sub-command.
  Resolved found = findCommand(root, words);
  Command& cmd = *found.command;
  std::vector<std::string>& rest = found.rest;
  const bool flagsEnded = std::find(rest.begin(), rest.end(), "--") != rest.end();

  if (!flagsEnded && isFlagWord(toComplete)) {
    if (const auto eq = toComplete.find('='); eq != std::string::npos) {
      // "--format=js" has its '=' at 8, which gives the name "format"; "-f=js" has it at 2 and is
      // looked up by letter. A cluster such as "-ab=x" finds no flag.
      Flag* flag = toComplete[1] == '-' ? cmd.findFlag(toComplete.substr(2, eq - 2))
                   : eq == 2            ? cmd.findShorthand(toComplete[1])
                                        : nullptr;
      return completeFlagValue(cmd, flag, rest, toComplete.substr(eq + 1), toComplete.substr(0, eq + 1));
    }
  }
  if (!flagsEnded && !rest.empty() && isFlagWord(rest.back())) {
    if (const PendingValue pending = pendingValue(cmd, rest.back()); pending.flag != nullptr) {
      // This flag still lacks its value, so it must not reach parseFlags.
      rest.pop_back();
      return completeFlagValue(cmd, pending.flag, rest, toComplete, "");
    }
  }
  // Needed before flag names too: it marks the flags already given, which completeFlagNames leaves
  // out.
  const std::vector<std::string> positionals = parseFlags(cmd, rest);
  if (!flagsEnded && startsWith(toComplete, "-")) return completeFlagNames(cmd, toComplete);
  return completeArgs(cmd, positionals, toComplete);
}

void answer(Command& self, const std::vector<std::string>& words, bool withDescriptions) {
  Completion result;
  try {
    result = complete(self.root(), words);
  } catch (const std::exception&) {
    self.out() << ":" << DirectiveError << "\n";
    return;
  }
  for (const auto& candidate : result.candidates) {
    // A line break in a description would look like another candidate, so the text is cut there.
    std::string line = candidate.substr(0, candidate.find('\n'));
    if (!withDescriptions) line = line.substr(0, line.find('\t'));
    self.out() << line << "\n";
  }
  self.out() << ":" << result.directive << "\n";
}

std::unique_ptr<Command> requestCommand(const std::string& name, bool withDescriptions) {
  auto request = std::make_unique<Command>(name, "Request shell completion choices");
  request->hidden = true;
  // Words such as "--format" belong to the command being completed and must arrive unparsed.
  request->disableFlagParsing = true;
  request->run = [withDescriptions](Command& self, const std::vector<std::string>& words) {
    answer(self, words, withDescriptions);
  };
  return request;
}

}  // namespace

void addCompletionRequests(Command& root) {
  root.addCommand(requestCommand("__complete", true));
  root.addCommand(requestCommand("__completeNoDesc", false));
}

}  // namespace vorl::cmd
