/*
 * Single-key reads of the user's global git settings come back as a trimmed string, empty when git
 * fails. Writes go through gitRun, and pattern queries are read as a ConfigSnapshot and flattened
 * into a map.
 */
#include "repo/config.h"

#include "base/error.h"
#include "repo/config_snapshot.h"
#include "repo/git.h"

namespace vorl::repo {

std::string globalConfig(const std::string& key) { return gitOutput("", {"config", "--global", "--get", key}); }

void setGlobalConfig(const std::string& key, const std::string& value) {
  gitRun({"config", "--global", key, value});
}

void unsetGlobalConfig(const std::string& key) {
  try {
    gitRun({"config", "--global", "--unset", key});
  } catch (const base::Error& e) {
    if (e.exitStatus() != 5) throw;  // 5: the key was not set
  }
}

void removeGlobalSection(const std::string& section) { gitRun({"config", "--global", "--remove-section", section}); }

std::map<std::string, std::string> configRegexp(const std::string& dir, const std::string& pattern) {
  std::map<std::string, std::string> entries;
  const ConfigSnapshot snapshot = ConfigSnapshot::read(dir, pattern);
  // Entries arrive in git's order, so a repeated key ends up with its last value.
  for (const auto& [key, value] : snapshot.entries()) entries[key] = value;
  return entries;
}

}  // namespace vorl::repo
