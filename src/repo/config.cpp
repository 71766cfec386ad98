#include "repo/config.h"

#include <string_view>

#include "base/error.h"
#include "repo/git.h"

namespace vorl::repo {

std::string GlobalConfig(const std::string& key) { return gitOutput("", {"config", "--global", "--get", key}); }

void SetGlobalConfig(const std::string& key, const std::string& value) {
  gitRun({"config", "--global", key, value});
}

void UnsetGlobalConfig(const std::string& key) {
  try {
    gitRun({"config", "--global", "--unset", key});
  } catch (const base::Error& e) {
    if (e.exitStatus() != 5) throw;  // 5: the key was not set
  }
}

void RemoveGlobalSection(const std::string& section) { gitRun({"config", "--global", "--remove-section", section}); }

std::map<std::string, std::string> ConfigRegexp(const std::string& dir, const std::string& pattern) {
  std::map<std::string, std::string> entries;
  const std::string out = gitOutput(dir, {"config", "--get-regexp", pattern});
  std::string_view rest = out;
  while (!rest.empty()) {
    const auto nl = rest.find('\n');
    const std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    if (line.empty()) continue;
    const auto sp = line.find(' ');
    if (sp == std::string_view::npos) {
      entries[std::string(line)] = "";
    } else {
      entries[std::string(line.substr(0, sp))] = std::string(line.substr(sp + 1));
    }
  }
  return entries;
}

}  // namespace vorl::repo
