/*
 * Prints a command's help from the live command tree, and adds the `help` command that reaches any
 * of its nodes by a path of words. A help page is written straight to the command's output in a
 * fixed order: description, usage, aliases, sub-commands, flags, examples. A section with nothing
 * to show is left out together with its title. Local and inherited flags go through the same
 * printer, so both tables share one layout.
 */
#include "cmd/help.h"

#include <algorithm>
#include <ostream>

#include "base/display_width.h"
#include "base/error.h"
#include "base/quote.h"
#include "cmd/command.h"

namespace vorl::cmd {
namespace {

// Pads by display columns rather than bytes, so that names with multi-byte characters still line
// up. Text already at `width` or beyond comes back unchanged, which also keeps the unsigned
// subtraction from wrapping.
std::string padRight(std::string s, std::size_t width) {
  const std::size_t len = base::displayWidth(s);
  if (len < width) s.append(width - len, ' ');
  return s;
}

// Takes the vector by value, since it filters and sorts it. Hidden flags go before the emptiness
// check, so a set of only hidden flags prints no title.
void printFlags(std::ostream& out, const char* title, std::vector<Flag*> flags) {
  std::erase_if(flags, [](const Flag* flag) { return flag->hidden; });
  if (flags.empty()) return;
  std::sort(flags.begin(), flags.end(),
            [](const Flag* a, const Flag* b) { return a->name < b->name; });
  std::vector<std::string> left;
  std::size_t width = 0;
  for (const Flag* flag : flags) {
    // Both prefixes are eight characters long ("  -x, --" and six spaces with "--"), so long names
    // start in the same column with or without a shorthand.
    std::string text = flag->shorthand != 0 ? std::string("  -") + flag->shorthand + ", --" : "      --";
    text += flag->name;
    if (const auto type = flag->typeName(); !type.empty()) text += " " + type;
    width = std::max(width, text.size());
    left.push_back(std::move(text));
  }
  out << "\n" << title << ":\n";
  for (std::size_t i = 0; i < flags.size(); ++i) {
    out << padRight(left[i], width) << "   " << flags[i]->usage;
    if (const auto def = flags[i]->defaultText(); !def.empty()) out << " (default " << def << ")";
    out << "\n";
  }
}

}  // namespace

void Command::ensureHelpFlag() {
  if (flags_.find("help") != nullptr) return;
  // Yields `-h` to a flag that already uses it; help is then reachable as `--help` only.
  flags_.boolFlag("help", findShorthand('h') == nullptr ? 'h' : 0, false, "help for " + name());
}

void Command::printHelp() {
  // Must come before the flags are gathered below, or `--help` would be missing from the list.
  ensureHelpFlag();
  std::ostream& o = out();
  std::string text = longText.empty() ? shortText : longText;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (!text.empty()) o << text << "\n\n";

  const std::vector<Command*> children = visibleCommands();
  o << "Usage:\n";
  // A command that only groups others gets just the "[command]" line; one that also runs by itself
  // gets both.
  if (run || children.empty()) o << "  " << useLine() << "\n";
  if (!children.empty()) o << "  " << commandPath() << " [command]\n";

  if (!aliases.empty()) {
    o << "\nAliases:\n  " << name();
    for (const auto& alias : aliases) o << ", " << alias;
    o << "\n";
  }
  if (!children.empty()) {
    std::size_t width = 0;
    for (const Command* child : children) width = std::max(width, base::displayWidth(child->name()));
    // The commands of no group first, then each group in the order it first appears.
    std::vector<std::string> sections{""};
    for (const Command* child : children) {
      if (std::find(sections.begin(), sections.end(), child->helpGroup) == sections.end()) {
        sections.push_back(child->helpGroup);
      }
    }
    for (const std::string& section : sections) {
      bool titled = false;
      for (const Command* child : children) {
        if (child->helpGroup != section) continue;
        // The title waits for the first matching child, so the "" section prints nothing when
        // every child has a group.
        if (!titled) o << "\n" << (section.empty() ? "Available Commands" : section) << ":\n";
        titled = true;
        o << "  " << padRight(child->name(), width) << "   " << child->shortText << "\n";
      }
    }
  }

  std::vector<Flag*> local;
  for (Flag& flag : flags_.all()) local.push_back(&flag);
  for (Flag& flag : persistentFlags_.all()) {
    // A local flag shadows a persistent one of the same name, which would otherwise be listed
    // twice.
    if (flags_.find(flag.name) == nullptr) local.push_back(&flag);
  }
  printFlags(o, "Flags", local);
  std::vector<Flag*> inherited = inheritedFlags();
  std::erase_if(inherited, [](const Flag* flag) { return flag->ownHelpOnly; });
  printFlags(o, "Global Flags", inherited);

  if (!children.empty()) {
    o << "\nUse \"" << commandPath() << " [command] --help\" for more information about a command.\n";
  }
  const std::vector<std::string> examples = root().examplesOf ? root().examplesOf(*this) : std::vector<std::string>{};
  if (!examples.empty()) {
    o << "\nExamples:\n";
    for (const std::string& example : examples) o << "  " << example << "\n";
  }
}

// Call this after the other commands are added: on a root that is still empty it returns without
// adding anything.
void addHelpCommand(Command& root) {
  if (root.commands().empty() || root.findChild("help") != nullptr) return;
  auto help = std::make_unique<Command>("help [command]", "Help about any command");
  help->longText = "Help provides help for any command in the application.\nSimply type " +
                   root.name() + " help [path to command] for full details.";
  help->run = [](Command& self, const std::vector<std::string>& args) {
    // The walk starts at the root, so `help` without words prints the root's own help.
    Command* target = &self.root();
    for (const auto& word : args) {
      target = target->findChild(word);
      if (target == nullptr) {
        std::string topic;
        // The error names the whole path, not just the word that failed: `help remote nope`
        // reports "remote nope".
        for (const auto& w : args) topic += (topic.empty() ? "" : " ") + w;
        throw base::Error("unknown help topic " + base::quote(topic));
      }
    }
    target->printHelp();
  };
  help->validArgsFunction = [](Command& self, const std::vector<std::string>& args,
                               const std::string& toComplete) {
    Completion result{{}, DirectiveNoFileComp};
    Command* target = &self.root();
    for (const auto& word : args) {
      // An unknown word in the path gives no candidates, but the result still carries the no-file
      // directive.
      if ((target = target->findChild(word)) == nullptr) return result;
    }
    for (const Command* child : target->visibleCommands()) {
      // A prefix test; an empty `toComplete` matches every visible child.
      if (child->name().rfind(toComplete, 0) == 0) {
        result.candidates.push_back(child->name() + "\t" + child->shortText);
      }
    }
    return result;
  };
  root.addCommand(std::move(help));
}

}  // namespace vorl::cmd
