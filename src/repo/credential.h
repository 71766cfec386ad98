#pragma once
// git's credential system: finding the API token of a host and handing new tokens to it.
#include <string>
#include <string_view>

namespace vorl::repo {

/// The value of the first "password=" line of a `git credential fill` answer, or empty.
std::string passwordFromAnswer(std::string_view answer);
/// The password git's credential system returns for `host` (protocol https), or empty.
std::string credentialFill(const std::string& dir, const std::string& host);
/// Hands a credential to git's credential system; throws base::Error when git refuses it.
void storeCredential(const std::string& dir, const std::string& host, const std::string& username,
                     const std::string& password);

/// A token and the host whose stored credential supplied it.
struct FoundCredential {
  std::string token;
  std::string host;
};

struct Info;
/// The token for info.Host, else for the host its API root redirects to.
FoundCredential findCredential(const Info& info, const std::string& dir);

}  // namespace vorl::repo
