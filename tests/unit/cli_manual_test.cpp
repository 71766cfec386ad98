// The manual page against the command tree: every visible command has an entry in COMMANDS
// whose heading gives its command line, and the entry names each of its own flags and carries
// its short help. A command or flag added without its entry fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/build_info.h"
#include "base/gzip.h"
#include "cli/core/state.h"
#include "cli/core/manual_examples.h"
#include "cli/root.h"
#include "cmd/help.h"

namespace vorl::cli {
namespace {

using Words = std::vector<std::string>;

Words splitWords(const std::string& text) {
  std::istringstream in(text);
  Words words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

/// The words of one troff text line as the reader sees them: font changes dropped, escapes
/// resolved, and for the alternating-font macros (.BI, .BR, ...) the arguments joined.
std::string plainLine(const std::string& line) {
  std::string text = line;
  bool alternating = false;
  if (!text.empty() && text[0] == '.') {
    const auto space = text.find(' ');
    const std::string macro = text.substr(1, space == std::string::npos ? std::string::npos : space - 1);
    if (macro != "B" && macro != "I" && macro != "BI" && macro != "BR" && macro != "IB" && macro != "IR" &&
        macro != "RB" && macro != "RI") {
      return "";  // a request without text (.TP, .RS, .PP, ...)
    }
    alternating = macro.size() == 2;
    text = space == std::string::npos ? "" : text.substr(space + 1);
  }
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      if (next == 'f' && i + 1 < text.size()) {
        ++i;  // \fB, \fI, \fR, \fP
      } else if (next == '-' || next == 'e') {
        out += next == '-' ? '-' : '\\';
      } else if (next == '(' && i + 2 < text.size()) {
        i += 2;  // named characters such as \(em stand apart from the words around them
        out += ' ';
      }  // \& and other zero-width escapes vanish
    } else if (c == '"' && alternating) {
      quoted = !quoted;
    } else if (c == ' ' && alternating && !quoted) {
      continue;  // alternating macros join their arguments
    } else if (c != '"' || !alternating) {
      out += c;
    }
  }
  return out;
}

/// One entry of COMMANDS: the command lines of its heading (.TP, then .TQ for more) and its
/// text up to the next entry, all as plain text.
struct Entry {
  Words headings;
  std::string text;
};

std::vector<std::string> lines(const std::string& page) {
  std::vector<std::string> all;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) all.push_back(line);
  return all;
}

/// The plain text of section `title` (.SH title up to the next .SH).
std::string section(const std::string& page, const std::string& title) {
  std::string text;
  bool inside = false;
  for (const auto& line : lines(page)) {
    if (line.rfind(".SH ", 0) == 0) inside = line == ".SH " + title;
    else if (inside) text += plainLine(line) + " ";
  }
  return text;
}

/// The entries of COMMANDS and of ALIASES, which lists the commands that stand for a listing.
std::vector<Entry> commandEntries(const std::string& page) {
  std::vector<Entry> entries;
  const auto all = lines(page);
  bool inside = false;
  int depth = 0;  // .RS nesting: tagged paragraphs inside an entry list its options
  for (size_t i = 0; i < all.size(); ++i) {
    const auto& line = all[i];
    if (line.rfind(".SH ", 0) == 0) {
      inside = line == ".SH COMMANDS" || line == ".SH ALIASES";
      continue;
    }
    if (!inside) continue;
    if (line == ".RS" || line.rfind(".RS ", 0) == 0) ++depth;
    if (line == ".RE") --depth;
    const bool tag = depth == 0 && (line == ".TP" || line == ".TQ") && i + 1 < all.size() &&
                     all[i + 1].rfind(".B vorl ", 0) == 0;
    if (tag) {
      if (line == ".TP" || entries.empty()) entries.emplace_back();
      entries.back().headings.push_back(plainLine(all[++i]));
      entries.back().text += entries.back().headings.back() + " ";
    } else if (!entries.empty()) {
      entries.back().text += plainLine(line) + " ";
    }
  }
  return entries;
}

/// The commands a heading names: the longest run of sub-command names after "vorl", where a
/// word of alternatives ("{bash|zsh}") names each of them and an optional one ("[show]") also
/// the command before it.
std::vector<cmd::Command*> namedCommands(cmd::Command& root, const std::string& heading) {
  cmd::Command* command = &root;
  const auto words = splitWords(heading);
  for (size_t i = 1; i < words.size(); ++i) {
    cmd::Command* child = command->findChild(words[i]);
    if (child != nullptr && child->name() == words[i]) {
      command = child;
      continue;
    }
    const bool optional = words[i].front() == '[' && words[i].back() == ']';
    if ((words[i].front() == '{' && words[i].back() == '}') || optional) {
      std::vector<cmd::Command*> children;
      if (optional) children.push_back(command);  // "vorl remote [show]" names both
      std::istringstream alternatives(words[i].substr(1, words[i].size() - 2));
      for (std::string name; std::getline(alternatives, name, '|');) {
        if (cmd::Command* named = command->findChild(name)) children.push_back(named);
      }
      if (children.size() > (optional ? 1u : 0u)) return children;
    }
    break;
  }
  return {command};
}

/// The argument words of a use line as the manual writes them: "<number>" as "number",
/// "[<number>]" and "[number]" as "[number]".
Words useArguments(const cmd::Command& command) {
  Words words = splitWords(command.use);
  words.erase(words.begin());
  for (auto& word : words) {
    const bool optional = word.front() == '[';
    std::string bare;
    for (char c : word) {
      if (c != '<' && c != '>' && c != '[' && c != ']') bare += c;
    }
    word = optional ? "[" + bare + "]" : bare;
  }
  return words;
}

/// Whether `wanted` occurs in `words` in order (other words may come between).
bool inOrder(const Words& words, const Words& wanted) {
  auto at = words.begin();
  for (const auto& word : wanted) {
    at = std::find(at, words.end(), word);
    if (at == words.end()) return false;
    ++at;
  }
  return true;
}

bool mentions(const std::string& text, const std::string& option) {
  return std::regex_search(text, std::regex("(^|[^-\\w])" + option + "($|[^-\\w])"));
}

std::string collapsed(const std::string& text) {
  std::string out;
  for (const auto& word : splitWords(text)) out += (out.empty() ? "" : " ") + word;
  return out;
}

void visit(cmd::Command& command, const std::function<void(cmd::Command&)>& fn) {
  fn(command);
  for (cmd::Command* child : command.visibleCommands()) visit(*child, fn);
}

/// The entries whose headings name `command`.
std::vector<const Entry*> entriesOf(cmd::Command& root, cmd::Command& command, const std::vector<Entry>& entries) {
  std::vector<const Entry*> own;
  for (const auto& entry : entries) {
    for (const auto& heading : entry.headings) {
      const auto named = namedCommands(root, heading);
      if (std::find(named.begin(), named.end(), &command) != named.end()) {
        own.push_back(&entry);
        break;
      }
    }
  }
  return own;
}

/// What the page lacks for `command` (given the entries that name it), one line each.
Words lacks(cmd::Command& command, const std::vector<const Entry*>& entries, std::string shortText) {
  const std::string path = command.commandPath();
  if (entries.empty()) return {path + ": no entry in COMMANDS"};
  Words missing;
  std::string text;
  bool lineFound = false;
  for (const Entry* entry : entries) {
    text += entry->text;
    for (const auto& heading : entry->headings) {
      const Words words = splitWords(heading);
      const auto pathLength = std::min(words.size(), splitWords(path).size());
      lineFound = lineFound || inOrder(Words(words.begin() + static_cast<long>(pathLength), words.end()),
                                       useArguments(command));
    }
  }
  if (!lineFound) missing.push_back(path + ": no heading shows the command line \"" + command.use + "\"");
  if (lower(collapsed(text)).find(lower(shortText)) == std::string::npos) {
    missing.push_back(path + ": the entry lacks the short help \"" + shortText + "\"");
  }
  // The scope flags a command takes from its declaration are described once, in GLOBAL OPTIONS.
  const auto scope = command.annotations.find("scope");
  const std::string scopeText = scope == command.annotations.end() ? "" : scope->second;
  const auto fromScope = [&](const std::string& name) {
    return (name == "repo" && scopeText.find("repository") != std::string::npos) ||
           (name == "instance" && scopeText.find("instance") != std::string::npos);
  };
  for (auto* flags : {&command.flags(), &command.persistentFlags()}) {
    for (const auto& flag : flags->all()) {
      if (flag.name == "help" || fromScope(flag.name)) continue;
      if (!mentions(text, "--" + flag.name)) missing.push_back(path + ": the entry lacks --" + flag.name);
      if (flag.shorthand != 0 && !mentions(text, std::string("-") + flag.shorthand)) {
        missing.push_back(path + ": the entry lacks -" + std::string(1, flag.shorthand) + " of --" + flag.name);
      }
    }
  }
  return missing;
}

std::string manualPage() { return base::gunzip(base::embeddedManPage()); }

TEST(Manual, EveryCommandHasAnEntryWithItsLineFlagsAndShortHelp) {
  Session session;
  auto root = newRootCommand(session);
  const std::string page = manualPage();
  const auto entries = commandEntries(page);
  ASSERT_GT(entries.size(), 20u) << "the COMMANDS section was not found";

  visit(*root, [&](cmd::Command& command) {
    if (&command == root.get() || !command.run) return;  // a group without a handler shows its help
    auto own = entriesOf(*root, command, entries);
    std::string shortText = command.shortText;
    // A listing's short name ("vorl issues", "List issues (alias for 'issue list')") has its entry
    // in ALIASES; the entry of the command it stands for describes its flags.
    const std::string aliasMark = " (alias for '";
    if (const auto at = shortText.find(aliasMark); at != std::string::npos) {
      const std::string target = shortText.substr(at + aliasMark.size(), shortText.find('\'', at + aliasMark.size()) -
                                                                       at - aliasMark.size());
      const auto named = namedCommands(*root, "vorl " + target);
      if (!own.empty() && named.size() == 1) {
        for (const Entry* entry : entriesOf(*root, *named[0], entries)) own.push_back(entry);
      }
      shortText.resize(at);
    }
    for (const auto& line : lacks(command, own, shortText)) ADD_FAILURE() << line;
  });
}

TEST(Manual, TheGlobalOptionsNameEveryFlagOfTheRoot) {
  Session session;
  auto root = newRootCommand(session);
  const std::string global = section(manualPage(), "GLOBAL OPTIONS");
  for (auto* flags : {&root->flags(), &root->persistentFlags()}) {
    for (const auto& flag : flags->all()) {
      EXPECT_TRUE(mentions(global, "--" + flag.name)) << "--" << flag.name;
      if (flag.shorthand != 0) {
        EXPECT_TRUE(mentions(global, std::string("-") + flag.shorthand)) << flag.shorthand;
      }
    }
  }
}

/// The flag `word` names on `command` ("--name", "--name=value", "-x"), or nullptr.
const cmd::Flag* flagOf(cmd::Command& command, const std::string& word) {
  if (word.starts_with("--")) return command.findFlag(word.substr(2, word.find('=') == std::string::npos ? std::string::npos : word.find('=') - 2));
  if (word.size() == 2 && word[0] == '-') {
    for (cmd::Command* at = &command; at != nullptr; at = at->parent()) {
      for (auto* flags : {&at->flags(), &at->persistentFlags()}) {
        if (const cmd::Flag* flag = flags->findShorthand(word[1])) return flag;
      }
    }
  }
  return nullptr;
}

// Every command's help ends with two or three examples, kept in its manual entry: each a
// command line that names the command and only flags it has.
TEST(Manual, EveryCommandHasTwoOrThreeExamplesThatRunIt) {
  Session session;
  auto root = newRootCommand(session);
  cmd::addHelpCommand(*root);  // as a run adds it
  const std::vector<std::string> lines = exampleLines(manualPage());
  ASSERT_GT(lines.size(), 100u);
  visit(*root, [&](cmd::Command& command) {
    const std::vector<std::string> examples = examplesOf(command, lines);
    if (examples.size() < 2 || examples.size() > 3) {
      ADD_FAILURE() << command.commandPath() << ": " << examples.size() << " examples";
    }
  });
  for (const std::string& line : lines) {
    const cmd::Command* ran = commandOfExample(*root, line);
    ASSERT_NE(ran, nullptr) << line;
    if (ran == root.get()) continue;  // global flags first: the words after them name the command
    auto& command = const_cast<cmd::Command&>(*ran);
    // What stands in single quotes is one argument (an alias's expansion, a pattern).
    const std::string unquoted = std::regex_replace(line, std::regex("'[^']*'"), "x");
    for (const std::string& word : splitWords(unquoted)) {
      if (word == "--" || word == "|" || word == ">" || word == "<") break;  // git's flags, or the shell's
      if (word.size() > 1 && word[0] == '-' && word != "-" && flagOf(command, word) == nullptr) {
        ADD_FAILURE() << line << ": " << command.commandPath() << " has no flag " << word;
      }
    }
  }
}

TEST(Manual, HelpEndsWithTheExamples) {
  processState().manPage = base::embeddedManPage();
  Session session;
  auto root = newRootCommand(session);
  std::ostringstream out;
  root->setOut(out);
  ASSERT_EQ(root->execute({"release", "create", "--help"}), 0);
  const std::string help = out.str();
  const auto at = help.rfind("\nExamples:\n");
  ASSERT_NE(at, std::string::npos) << help;
  EXPECT_EQ(help.substr(at), "\nExamples:\n"
                             "  vorl release create v1.2 dist/tool.tar.gz --notes-file CHANGES.md\n"
                             "  vorl release create v1.3-rc1 --prerelease --title 'Release candidate'\n"
                             "  vorl release create v1.2 build/tool#tool-linux-amd64 --draft\n");
  EXPECT_NE(help.find("  -F, --notes-file file "), std::string::npos) << help;
  processState().manPage = {};
}

/// The help of `words` as the tree prints it, with the embedded manual's examples.
std::string helpOf(const std::vector<std::string>& words) {
  processState().manPage = base::embeddedManPage();
  Session session;
  auto root = newRootCommand(session);
  std::ostringstream out;
  root->setOut(out);
  std::vector<std::string> args = words;
  args.push_back("--help");
  EXPECT_EQ(root->execute(args), 0);
  processState().manPage = {};
  return out.str();
}

// One Examples block, the manual's, after everything else: none kept in a long text.
TEST(Manual, EveryHelpHasOneExamplesBlockAtItsEnd) {
  Session session;
  auto root = newRootCommand(session);
  visit(*root, [&](cmd::Command& command) {
    std::vector<std::string> words = splitWords(command.commandPath());
    words.erase(words.begin());
    const std::string help = helpOf(words);
    const auto at = help.find("Examples:");
    if (at == std::string::npos) return;
    EXPECT_EQ(help.rfind("Examples:"), at) << command.commandPath();
    EXPECT_EQ(help.find("\n\n", at), std::string::npos) << command.commandPath();
    EXPECT_GT(at, help.rfind("Flags:\n")) << command.commandPath();
  });
}

TEST(Manual, AGroupThatRunsShowsAListACreateAndItsOwnUse) {
  const std::string help = helpOf({"issue"});
  EXPECT_EQ(help.substr(help.rfind("\nExamples:\n")), "\nExamples:\n"
                                                      "  vorl issue list --labels bug --assignee alice\n"
                                                      "  vorl issue create --title 'Crash on empty config' --label bug\n"
                                                      "  vorl issue 12\n");
}

TEST(Manual, TheRootsHelpNamesTheRepositoryFlag) {
  EXPECT_NE(helpOf({}).find("  -R, --repo [HOST/]OWNER/NAME "), std::string::npos);
  EXPECT_EQ(helpOf({"version"}).find("--repo"), std::string::npos);
}

}  // namespace
}  // namespace vorl::cli
