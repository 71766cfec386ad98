/*
 * Implements the command tree: linking children to parents, finding flags, reading their values
 * and choosing streams. A flag is sought among the command's own flags first and then among
 * persistent flags from the command up to the root, and the typed getters, the required mark and
 * completion all go through that lookup. Paths, streams and the root are found by following
 * `parent_`, so a command answers for its full place only once `addCommand` has attached it.
 */
#include "cmd/command.h"

#include <algorithm>
#include <iostream>
#include <set>

#include "base/error.h"

namespace vorl::cmd {
namespace {

// Local flags first, then persistent flags from this command up to the root: the nearest wins.
template <typename Key>
Flag* lookUp(Command& cmd, Key key, Flag* (FlagSet::*find)(Key)) {
  if (Flag* flag = (cmd.flags().*find)(key)) return flag;
  // Starts at the command itself, whose persistent flags apply to it as well as to its
  // descendants.
  for (Command* c = &cmd; c != nullptr; c = c->parent()) {
    if (Flag* flag = (c->persistentFlags().*find)(key)) return flag;
  }
  return nullptr;
}

}  // namespace

Command::Command(std::string useText, std::string shortDescription)
    : use(std::move(useText)), shortText(std::move(shortDescription)) {}

// Takes ownership of the child. The returned reference stays good while siblings are added,
// because the vector holds pointers and the command itself does not move. The child keeps a plain
// pointer back, so the parent must stay at its address.
Command& Command::addCommand(std::unique_ptr<Command> child) {
  child->parent_ = this;
  commands_.push_back(std::move(child));
  return *commands_.back();
}

// The flag must be defined first. The lookup also reaches inherited flags, and marking one of
// those makes it required for every command that shares it.
void Command::markFlagRequired(const std::string& name) {
  Flag* flag = findFlag(name);
  if (flag == nullptr) throw base::Error("no such flag -" + name);
  flag->required = true;
}

void Command::registerFlagCompletion(const std::string& name, CompletionFunc fn) {
  Flag* flag = findFlag(name);
  if (flag == nullptr) throw base::Error("no such flag -" + name);
  flag->completion = std::move(fn);
}

Flag* Command::findFlag(std::string_view name) { return lookUp(*this, name, &FlagSet::find); }

Flag* Command::findShorthand(char shorthand) {
  return lookUp(*this, shorthand, &FlagSet::findShorthand);
}

std::vector<Flag*> Command::allFlags() {
  std::vector<Flag*> result;
  std::set<std::string> seen;
  auto take = [&](FlagSet& set) {
    for (Flag& flag : set.all()) {
      // The first flag of a name is kept and later ones are dropped. The sets are taken in the
      // order `findFlag` searches them, so the list holds the flags a lookup by name would give.
      if (seen.insert(flag.name).second) result.push_back(&flag);
    }
  };
  take(flags_);
  for (Command* c = this; c != nullptr; c = c->parent_) take(c->persistentFlags_);
  return result;
}

std::vector<Flag*> Command::inheritedFlags() {
  std::vector<Flag*> result = allFlags();
  // Compares addresses, not just names: what remains are the persistent flags of ancestors that
  // nothing nearer hides.
  std::erase_if(result, [this](const Flag* flag) {
    return flags_.find(flag->name) == flag || persistentFlags_.find(flag->name) == flag;
  });
  return result;
}

const Flag& Command::flagOfType(const std::string& name, FlagType type) const {
  // Reading never changes a flag; the lookup is shared with the parser, which does.
  const Flag* flag = const_cast<Command*>(this)->findFlag(name);
  if (flag == nullptr) throw base::Error("flag accessed but not defined: " + name);
  // A flag keeps its value in a member per type, so a getter of the wrong type would otherwise
  // read a member that was not set.
  if (flag->type != type) throw base::Error("flag accessed with the wrong type: " + name);
  return *flag;
}

bool Command::getBool(const std::string& name) const {
  return flagOfType(name, FlagType::Bool).boolValue;
}

std::string Command::getString(const std::string& name) const {
  return flagOfType(name, FlagType::String).stringValue;
}

int64_t Command::getInt(const std::string& name) const {
  return flagOfType(name, FlagType::Int).intValue;
}

std::vector<std::string> Command::getStringList(const std::string& name) const {
  return flagOfType(name, FlagType::StringList).listValue;
}

bool Command::changed(const std::string& name) const {
  const Flag* flag = const_cast<Command*>(this)->findFlag(name);
  if (flag == nullptr) throw base::Error("flag accessed but not defined: " + name);
  return flag->changed;
}

// Without a space `find` gives npos and the whole text is the name: "version" stays "version",
// "close <n>" gives "close".
std::string Command::name() const { return use.substr(0, use.find(' ')); }

std::string Command::commandPath() const {
  return parent_ != nullptr ? parent_->commandPath() + " " + name() : name();
}

// A `use` of "close <n>" under "vorl issue" gives "vorl issue close <n> [flags]"; the suffix is
// not added twice.
std::string Command::useLine() const {
  std::string line = parent_ != nullptr ? parent_->commandPath() + " " + use : use;
  if (line.find("[flags]") == std::string::npos) line += " [flags]";
  return line;
}

Command& Command::root() { return parent_ != nullptr ? parent_->root() : *this; }

const Command& Command::root() const { return parent_ != nullptr ? parent_->root() : *this; }

std::vector<Command*> Command::visibleCommands() const {
  std::vector<Command*> result;
  for (const auto& child : commands_) {
    if (!child->hidden) result.push_back(child.get());
  }
  // Sorts a list of pointers, so the children themselves keep the order they were added in.
  std::sort(result.begin(), result.end(),
            [](const Command* a, const Command* b) { return a->name() < b->name(); });
  return result;
}

// Hidden children are found too. If two match a word, the one added first wins, whether by name or
// by alias.
Command* Command::findChild(std::string_view word) const {
  for (const auto& child : commands_) {
    if (child->name() == word ||
        std::find(child->aliases.begin(), child->aliases.end(), word) != child->aliases.end()) {
      return child.get();
    }
  }
  return nullptr;
}

// Streams are read from the root only, so one set on a subcommand has no effect while it has a
// parent.
std::ostream& Command::out() {
  Command& r = root();
  return r.out_ != nullptr ? *r.out_ : std::cout;
}

std::ostream& Command::err() {
  Command& r = root();
  return r.err_ != nullptr ? *r.err_ : std::cerr;
}

std::istream& Command::in() {
  Command& r = root();
  return r.in_ != nullptr ? *r.in_ : std::cin;
}

void Command::setVersion(std::string versionText) {
  version_ = std::move(versionText);
  // The flag is added once; later calls replace just the text. The shorthand 'v' is given up if
  // one of the command's local flags already has it.
  if (!hasVersion_) {
    flags_.boolFlag("version", flags_.findShorthand('v') == nullptr ? 'v' : 0, false,
                    "version for " + name());
  }
  hasVersion_ = true;
}

}  // namespace vorl::cmd
