/*
 * Reads a command line in two steps. findCommand picks the command and collects the remaining
 * words without setting a flag; parseFlags then applies such words to a command's flags and
 * returns the positionals. Both must agree on which words are flag values, so pendingValue mirrors
 * the rules of parseLong and parseShorthands, and a change to the flag syntax belongs in both
 * places.
 */
#include "cmd/parse.h"

#include "base/error.h"
#include "cmd/command.h"

namespace vorl::cmd {
namespace {

// `i` is the caller's loop index: it moves forward when the value is the next word, so that word
// is not read again as an argument.
void parseLong(Command& cmd, const std::vector<std::string>& args, std::size_t& i) {
  const std::string& word = args[i];
  const std::size_t eq = word.find('=');
  // Splits at the first '=': "--name=a=b" has it at 6, so the name is the 4 characters from 2 and
  // the value is "a=b".
  const std::string name = word.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
  if (name.empty() || name.front() == '-') throw base::Error("bad flag syntax: " + word);
  Flag* flag = cmd.findFlag(name);
  if (flag == nullptr) throw base::Error("unknown flag: --" + name);
  if (eq != std::string::npos) {
    flag->set(word.substr(eq + 1));
  } else if (!flag->takesValue()) {
    // A boolean never takes the next word: in "--flag false" the "false" stays a positional, and
    // only "--flag=false" turns it off.
    flag->set("true");
  } else if (i + 1 < args.size()) {
    // The next word is taken as it is, even when it begins with a dash.
    flag->set(args[++i]);
  } else {
    throw base::Error("flag needs an argument: --" + name);
  }
}

// "-ab", "-bvalue", "-b value", "-b=value": booleans may be grouped; the first letter that
// takes a value takes the rest of the word, or the next word.
void parseShorthands(Command& cmd, const std::vector<std::string>& args, std::size_t& i) {
  const std::string& word = args[i];
  for (std::size_t j = 1; j < word.size(); ++j) {
    const char letter = word[j];
    Flag* flag = cmd.findShorthand(letter);
    if (flag == nullptr) {
      throw base::Error(std::string("unknown shorthand flag: '") + letter + "' in " + word);
    }
    const bool attached = j + 1 < word.size();
    if (!flag->takesValue()) {
      // In "-ab=false" with two booleans, `a` becomes true and `b` gets "false".
      if (attached && word[j + 1] == '=') return flag->set(word.substr(j + 2));
      flag->set("true");
      continue;
    }
    // One '=' is dropped, so "-n5" and "-n=5" both give "5".
    if (attached) return flag->set(word.substr(word[j + 1] == '=' ? j + 2 : j + 1));
    if (i + 1 >= args.size()) {
      throw base::Error(std::string("flag needs an argument: '") + letter + "' in " + word);
    }
    return flag->set(args[++i]);
  }
}

}  // namespace

bool isFlagWord(const std::string& word) {
  return word.size() > 1 && word[0] == '-' && word != "--";
}

bool isNegativeNumber(Command& cmd, const std::string& word) {
  return word.size() > 1 && word[0] == '-' && word[1] >= '0' && word[1] <= '9' && cmd.findShorthand(word[1]) == nullptr;
}

PendingValue pendingValue(Command& cmd, const std::string& word) {
  if (word.rfind("--", 0) == 0) {
    if (word.find('=') != std::string::npos) return {};
    Flag* flag = cmd.findFlag(word.substr(2));
    // In "--unknown word" the second word is therefore kept as a value and not tried as a command
    // name.
    if (flag == nullptr) return {true, nullptr};
    return flag->takesValue() ? PendingValue{true, flag} : PendingValue{};
  }
  for (std::size_t j = 1; j < word.size(); ++j) {
    const bool last = j + 1 == word.size();
    Flag* flag = cmd.findShorthand(word[j]);
    // An unknown letter is assumed to take a value only when it stands alone: "-x" does, "-xy"
    // does not.
    if (flag == nullptr) return {last && j == 1, nullptr};
    // With a boolean `v` and a value flag `n`, "-vn" needs the next word while "-vn5" already
    // holds its value.
    if (flag->takesValue()) return last ? PendingValue{true, flag} : PendingValue{};
    if (!last && word[j + 1] == '=') return {};
  }
  return {};
}

Resolved findCommand(Command& root, const std::vector<std::string>& args) {
  Resolved found{&root, {}};
  bool descending = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // Once the walk has stopped, or the command parses its own flags, words pass through
    // untouched, even those that match a sub-command.
    if (!descending || found.command->disableFlagParsing) {
      found.rest.push_back(word);
    } else if (isFlagWord(word) && !isNegativeNumber(*found.command, word)) {
      found.rest.push_back(word);
      // A flag's value word must not be taken for a command name.
      if (pendingValue(*found.command, word).needsValue && i + 1 < args.size()) {
        found.rest.push_back(args[++i]);
      }
    } else if (Command* child = found.command->findChild(word); child != nullptr) {
      found.command = child;
    } else {
      // The first plain word that names no child ends the walk, so a later argument cannot select
      // a command. A "--" that names no child also ends up here and stays in `rest` for
      // parseFlags.
      descending = false;
      found.rest.push_back(word);
    }
  }
  return found;
}

// Flags are set as they are met, so when a later word throws, the earlier ones keep their new
// values.
std::vector<std::string> parseFlags(Command& cmd, const std::vector<std::string>& args) {
  std::vector<std::string> positionals;
  cmd.argsBeforeDash.reset();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--") {
      // Counts the positionals before the dash: "a -- b c" gives 1. Without a "--" it stays unset.
      cmd.argsBeforeDash = positionals.size();
      positionals.insert(positionals.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         args.end());
      break;
    }
    if (!isFlagWord(word) || isNegativeNumber(cmd, word)) {
      positionals.push_back(word);
    } else if (word[1] == '-') {
      parseLong(cmd, args, i);
    } else {
      parseShorthands(cmd, args, i);
    }
  }
  return positionals;
}

}  // namespace vorl::cmd
