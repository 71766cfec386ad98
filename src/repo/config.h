#pragma once
// The git configuration beyond single keys: the user's global configuration (read and written)
// and pattern queries.
#include <map>
#include <string>

namespace vorl::repo {

/// A key of the global configuration, or empty.
std::string globalConfig(const std::string& key);
void setGlobalConfig(const std::string& key, const std::string& value);
/// Removes a key from the global configuration; a key that was not set is not an error.
void UnsetGlobalConfig(const std::string& key);
void removeGlobalSection(const std::string& section);
/// Every configuration entry seen from `dir` whose key matches `pattern` (git's matching).
std::map<std::string, std::string> configRegexp(const std::string& dir, const std::string& pattern);

}  // namespace vorl::repo
