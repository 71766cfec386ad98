#include "cli/alias/alias_store.h"

#include <algorithm>

#include "base/error.h"
#include "cli/core/instance.h"
#include "repo/config.h"
#include "repo/git.h"

namespace vorl::cli {
namespace {

/// vorl.alias.NAME: the section is the instance registry's too, which leaves this subsection alone.
std::string keyOf(const std::string& name) { return "vorl." + std::string(kCommandAliasSection) + "." + name; }

/// git's flag for the configuration file of that scope.
const char* scopeFlag(bool local) { return local ? "--local" : "--global"; }

}  // namespace

std::vector<Alias> readAliases() {
  std::vector<Alias> aliases;
  const std::string prefix = keyOf("");
  for (const auto& [key, value] : repo::configRegexp("", "^vorl\\." + std::string(kCommandAliasSection) + "\\.")) {
    aliases.push_back({key.substr(prefix.size()), value});
  }
  std::sort(aliases.begin(), aliases.end(), [](const Alias& a, const Alias& b) { return a.name < b.name; });
  return aliases;
}

std::optional<std::string> findAlias(const std::string& name) {
  // git exits 1 for a key that is not set, and the value may be empty on purpose.
  const base::ProcessResult found = repo::runGit("", {"config", "--get", keyOf(name)});
  if (!found.ok()) return std::nullopt;
  std::string value = found.out;
  if (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

void storeAlias(const std::string& name, const std::string& expansion, bool local) {
  repo::gitRun({"config", scopeFlag(local), keyOf(name), expansion});
}

bool removeAlias(const std::string& name, bool local) {
  try {
    repo::gitRun({"config", scopeFlag(local), "--unset-all", keyOf(name)});
  } catch (const base::Error& e) {
    if (e.exitStatus() == 5) return false;  // 5: the key was not set
    throw;
  }
  return true;
}

}  // namespace vorl::cli
