/*
 * Rewrites a command line whose first word is an alias before the command tree parses it, and
 * checks aliases before they are stored. applyAliases either adds the aliases to the tree for a
 * listing or looks up one word and hands it to expandAlias, which splits the expansion and fills
 * each word through substitute. A record of used arguments is shared across those words, so that
 * the unused ones can be appended at the end. The result is not expanded again, so an alias cannot
 * lead to another.
 */
#include "cli/alias/alias_expansion.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "base/error.h"
#include "base/quote.h"
#include "base/shell_words.h"
#include "cli/alias/alias_store.h"

namespace vorl::cli {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// `word` with each marked $N replaced by argument N; marks `used[N-1]`.
std::string substitute(const std::string& name, const base::ShellWord& word, const std::vector<std::string>& args,
                       std::vector<bool>& used) {
  std::string out;
  std::size_t from = 0;
  // `from` is the first character not yet copied. For the text "fix-$1!" and argument "7", `at` is
  // 4 and `end` 6: "fix-" and "7" are appended, `from` becomes 6, and the tail "!" follows after
  // the loop.
  for (const std::size_t at : word.dollars) {
    if (at < from) continue;
    std::size_t end = at + 1;
    while (end < word.text.size() && isDigit(word.text[end])) ++end;
    if (end == at + 1 || word.text[at + 1] == '0') continue;  // "$", "$x" and "$0" stay as written
    const std::string digits = word.text.substr(at + 1, end - at - 1);
    // More than six digits become SIZE_MAX, so std::stoul cannot overflow and the check below
    // reports a missing argument. A leading zero was skipped above, so n is at least 1 and n - 1
    // does not wrap.
    const std::size_t n = digits.size() > 6 ? SIZE_MAX : std::stoul(digits);
    if (n > args.size()) throw base::Error("alias " + name + ": no argument for $" + digits);
    out.append(word.text, from, at - from);
    out += args[n - 1];
    used[n - 1] = true;
    from = end;
  }
  out.append(word.text, from);
  return out;
}

std::vector<base::ShellWord> splitExpansion(const std::string& name, const std::string& expansion) {
  try {
    return base::splitShellWords(expansion);
  } catch (const base::Error& e) {
    throw base::Error("alias " + name + ": " + e.what());
  }
}

bool isAliasChar(char c) { return (c >= 'a' && c <= 'z') || isDigit(c) || c == '-'; }

/// Whether the tree's help or the completion of the first word is asked for, where the aliases
/// are listed.
bool listsAliases(const std::vector<std::string>& words) {
  if (words.empty()) return true;
  // Two words are the request and the partial first word; with more, a later word is being
  // completed.
  if (words[0] == "__complete" || words[0] == "__completeNoDesc") return words.size() == 2;
  return words.size() == 1 && (words[0] == "help" || words[0] == "--help" || words[0] == "-h");
}

}  // namespace

// With "issue list --label $2" and the arguments "a" and "b", the result is issue, list, --label,
// b, a. Arguments are inserted after splitting, so one with spaces stays one word.
std::vector<std::string> expandAlias(const std::string& name, const std::string& expansion,
                                     const std::vector<std::string>& args) {
  std::vector<bool> used(args.size(), false);
  std::vector<std::string> out;
  for (const base::ShellWord& word : splitExpansion(name, expansion)) out.push_back(substitute(name, word, args, used));
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!used[i]) out.push_back(args[i]);
  }
  return out;
}

void checkAliasName(const cmd::Command& root, const std::string& name) {
  // git keeps the last part of a key in lower case: only such names survive a round trip.
  const bool valid = !name.empty() && name[0] >= 'a' && name[0] <= 'z' &&
                     std::all_of(name.begin(), name.end(), isAliasChar);
  if (!valid) {
    throw base::Error("invalid alias name " + base::quote(name) +
                      ": lower-case letters, digits and \"-\", starting with a letter");
  }
  // applyAliases prefers a command to an alias of the same name, so such an alias would not run.
  if (root.findChild(name) != nullptr) throw base::Error("alias " + name + ": name of a command");
}

void checkExpansion(const cmd::Command& root, const std::string& expansion) {
  const std::vector<base::ShellWord> words = splitExpansion("expansion", expansion);
  if (words.empty()) throw base::Error("empty expansion: it must start with a command");
  const std::string& first = words[0].text;
  const cmd::Command* command = root.findChild(first);
  if (command == nullptr || command->hidden || !command->helpGroup.empty()) {
    throw base::Error("unknown command " + base::quote(first) + " for " + base::quote(root.name()));
  }
}

std::vector<std::string> applyAliases(cmd::Command& root, const std::vector<std::string>& words) {
  if (listsAliases(words)) {
    for (const Alias& alias : readAliases()) {
      if (root.findChild(alias.name) != nullptr) continue;  // a newer command wins over an old alias
      auto entry = std::make_unique<cmd::Command>(alias.name, alias.expansion);
      entry->helpGroup = "Aliases";
      entry->disableFlagParsing = true;
      root.addCommand(std::move(entry));
    }
    return words;
  }
  // words[0] exists here, because listsAliases returns true for an empty line.
  const bool completing = words[0] == "__complete" || words[0] == "__completeNoDesc";
  const std::size_t at = completing ? 1 : 0;
  // A line starting with a flag is left alone, and a real command is recognised before git is
  // asked for an alias.
  if (words.size() <= at || words[at].empty() || words[at][0] == '-' || root.findChild(words[at]) != nullptr) {
    return words;
  }
  const std::optional<std::string> expansion = findAlias(words[at]);
  if (!expansion) return words;
  // Keeps the completion request in front: with "co" for "pr checkout", "__complete co 12" becomes
  // "__complete pr checkout 12".
  std::vector<std::string> out(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(at));
  const std::vector<std::string> args(words.begin() + static_cast<std::ptrdiff_t>(at) + 1, words.end());
  try {
    for (auto& word : expandAlias(words[at], *expansion, args)) out.push_back(std::move(word));
  } catch (const base::Error&) {
    if (completing) return words;  // a half-typed line completes as it stands
    throw;
  }
  return out;
}

}  // namespace vorl::cli
