#pragma once
// git's credential system and the user's global git configuration.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vorl::repo {

/// The password git's credential system returns for `host` (protocol https), or empty.
std::string credentialFill(const std::string& dir, const std::string& host);
/// Hands a credential to git's credential system; throws base::Error when git refuses it.
void StoreCredential(const std::string& dir, const std::string& host, const std::string& username,
                     const std::string& password);

/// Runs git in our working directory, output discarded; failures explained with git's stderr.
void gitRun(const std::vector<std::string>& args);
/// A key of the global configuration, or empty.
std::string GlobalConfig(const std::string& key);
void SetGlobalConfig(const std::string& key, const std::string& value);
/// Removes a key from the global configuration; a key that was not set is not an error.
void UnsetGlobalConfig(const std::string& key);
void RemoveGlobalSection(const std::string& section);
/// Every configuration entry seen from `dir` whose key matches `pattern` (git's matching).
std::map<std::string, std::string> ConfigRegexp(const std::string& dir, const std::string& pattern);

/// A token and the host whose stored credential supplied it.
struct FoundCredential {
  std::string token;
  std::string host;
};

struct Info;
/// The token for info.Host, else for the host its API root redirects to.
FoundCredential findCredential(const Info& info, const std::string& dir);

}  // namespace vorl::repo

