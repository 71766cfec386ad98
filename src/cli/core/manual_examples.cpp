#include "cli/core/manual_examples.h"

#include <sstream>

#include "base/gzip.h"
#include "cli/core/state.h"

namespace vorl::cli {
namespace {

/// `line` as the reader of the manual sees it: font changes dropped, the few escapes an example
/// uses resolved.
std::string plainExample(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      out += line[i];
      continue;
    }
    const char next = line[++i];
    if (next == '-') {
      out += '-';
    } else if (next == 'e') {
      out += '\\';
    } else if (next == 'f' && i + 1 < line.size()) {
      ++i;  // \fB, \fI, \fR, \fP
    } else if (next == '(' && i + 2 < line.size()) {
      const std::string_view name = line.substr(i + 1, 2);
      out += name == "aq" ? "'" : name == "dq" ? "\"" : "";
      i += 2;
    }  // \& and other zero-width escapes vanish
  }
  return out;
}

std::vector<std::string> words(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

/// How many examples a group's help shows, one of a sub-command each.
constexpr std::size_t kGroupExamples = 3;

}  // namespace

std::vector<std::string> exampleLines(std::string_view page) {
  std::vector<std::string> lines;
  enum class At { Text, Heading, Block } at = At::Text;
  std::size_t start = 0;
  while (start < page.size()) {
    std::size_t end = page.find('\n', start);
    if (end == std::string_view::npos) end = page.size();
    const std::string_view line = page.substr(start, end - start);
    start = end + 1;
    if (at == At::Text) {
      if (line == "Examples:") at = At::Heading;
    } else if (at == At::Heading) {
      if (line == ".nf") at = At::Block;
      else if (!line.starts_with(".")) at = At::Text;  // "Examples:" in running text
    } else if (line == ".fi") {
      at = At::Text;
    } else if (!line.empty() && !line.starts_with(".")) {
      lines.push_back(plainExample(line));
    }
  }
  return lines;
}

const cmd::Command* commandOfExample(const cmd::Command& root, std::string_view line) {
  const std::vector<std::string> ws = words(line);
  if (ws.empty() || ws[0] != root.name()) return nullptr;
  const cmd::Command* at = &root;
  for (std::size_t i = 1; i < ws.size(); ++i) {
    const cmd::Command* child = at->findChild(ws[i]);
    if (child == nullptr) break;
    at = child;
  }
  return at;
}

std::vector<std::string> examplesOf(const cmd::Command& command, const std::vector<std::string>& lines) {
  std::vector<std::string> mine;
  for (const std::string& line : lines) {
    if (commandOfExample(command.root(), line) == &command) mine.push_back(line);
  }
  if (!mine.empty() && !command.visibleCommands().empty()) {
    // A group that also runs on its own (`issue 12`): how to list and to create with it first,
    // then its own use, so that its help starts a newcomer on the usual round.
    std::vector<std::string> shown;
    for (const char* usual : {"list", "create"}) {
      const cmd::Command* child = command.findChild(usual);
      for (const std::string& line : lines) {
        if (child != nullptr && commandOfExample(command.root(), line) == child) {
          shown.push_back(line);
          break;
        }
      }
    }
    for (const std::string& line : mine) {
      if (shown.size() < kGroupExamples) shown.push_back(line);
    }
    return shown;
  }
  if (!mine.empty() || command.run) return mine;
  // A group shows its sub-commands' examples in rounds: the first of each, then the second...
  std::vector<std::vector<const std::string*>> byChild;
  for (const cmd::Command* child : command.visibleCommands()) {
    auto& own = byChild.emplace_back();
    for (const std::string& line : lines) {
      if (commandOfExample(command.root(), line) == child) own.push_back(&line);
    }
  }
  for (std::size_t round = 0; mine.size() < kGroupExamples; ++round) {
    bool any = false;
    for (const auto& own : byChild) {
      if (round >= own.size() || mine.size() == kGroupExamples) continue;
      mine.push_back(*own[round]);
      any = true;
    }
    if (!any) break;
  }
  return mine;
}

std::vector<std::string> manualExamples(const cmd::Command& command) {
  const std::string_view compressed = processState().manPage;
  if (compressed.empty()) return {};
  return examplesOf(command, exampleLines(base::gunzip(compressed)));
}

}  // namespace vorl::cli
