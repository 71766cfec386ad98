/*
 * Turns the command tables into one list ordered by the depth of each parent path, then hands
 * every entry the group found by walking that path down from the root.
 */
#include "cli/core/tree.h"

#include <algorithm>

#include "base/error.h"

namespace vorl::cli {
namespace {

std::vector<std::string> pathWords(const std::string& path) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < path.size()) {
    // find gives npos for the last word, which min cuts to the text's size; start then passes the
    // end and the loop stops.
    const std::size_t end = std::min(path.find(' ', start), path.size());
    if (end > start) words.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

cmd::Command& commandAt(cmd::Command& root, const std::string& path, const std::string& use) {
  cmd::Command* at = &root;
  for (const std::string& word : pathWords(path)) {
    at = at->findChild(word);
    if (at == nullptr) throw base::Error("no command group \"" + path + "\" for \"" + use + "\"");
  }
  return *at;
}

}  // namespace

void addCommands(cmd::Command& root, const Session& session, const std::vector<CommandTable>& tables) {
  std::vector<const CommandEntry*> entries;
  for (const CommandTable& table : tables) {
    for (const CommandEntry& entry : table) entries.push_back(&entry);
  }
  // A group exists before anything under it: shallower parents first.
  std::stable_sort(entries.begin(), entries.end(), [](const CommandEntry* a, const CommandEntry* b) {
    // Stable, so entries of equal depth keep their table order. An empty parent counts 0, "issue"
    // counts 1.
    return pathWords(a->parent).size() < pathWords(b->parent).size();
  });
  for (const CommandEntry* entry : entries) entry->add(commandAt(root, entry->parent, entry->use), session);
}

}  // namespace vorl::cli
