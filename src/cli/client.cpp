#include "cli/client.h"

#include <iostream>

#include "base/error.h"
#include "cli/state.h"
#include "repo/config.h"
#include "repo/repo.h"

namespace vorl::cli {

api::Client newClient() {
  const std::string dir = repo::workingDirectory();
  const std::string remote = repo::RemoteName(dir);
  repo::Info info;
  try {
    info = repo::Detect(dir, remote);
  } catch (const std::exception& e) {
    throw base::wrap("detecting repo", e);
  }

  std::string token = repo::GitConfig(dir, "vorl.token");
  std::string source = "git config vorl.token";
  std::string credentialHost;
  if (token.empty()) {
    try {
      const repo::FoundCredential found = repo::findCredential(info, dir);
      token = found.token;
      credentialHost = found.host;
    } catch (const std::exception& e) {
      throw base::wrap("getting credentials", e);
    }
    source = "git credential fill (host=" + info.Host + ")";
  }
  const bool debug = debugEnabled();
  if (debug) {
    std::cerr << "debug: credential source: " << source << " (token length=" << token.size() << ")\n";
  }
  api::Client client = api::New(info.APIURL(), token, info.Owner, info.Name);
  client.Remote = remote;
  client.Debug = debug;
  client.CredentialHost = credentialHost;
  return client;
}

}  // namespace vorl::cli
