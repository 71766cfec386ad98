#pragma once
// Where aliases live: git configuration keys vorl.alias.<name>, global unless a repository's
// own (--local) overrides them.
#include <optional>
#include <string>
#include <vector>

namespace vorl::cli {

/// One alias: the word typed and the command line it stands for.
struct Alias {
  std::string name;
  std::string expansion;
};

/// Every alias seen from the working directory (a repository's own win), sorted by name.
std::vector<Alias> readAliases();
/// The expansion of alias `name`, if there is one.
std::optional<std::string> findAlias(const std::string& name);
/// Stores `expansion` for `name` in the global configuration, or the repository's with `local`.
void storeAlias(const std::string& name, const std::string& expansion, bool local);
/// Removes alias `name` from that configuration; false when it was not set there.
bool removeAlias(const std::string& name, bool local);

}  // namespace vorl::cli
