/*
 * Builds a repository's API client in steps that feed each other: the working directory gives the
 * remote, both give the repository, and its host gives the token. Failures in detection and in the
 * token look-up are wrapped with the name of their step.
 */
#include "cli/client.h"

#include <iostream>

#include "base/error.h"
#include "cli/state.h"
#include "repo/credential.h"
#include "repo/repo.h"

namespace vorl::cli {

FoundToken findToken(const std::string& dir, const std::string& host) {
  FoundToken found{repo::GitConfig(dir, "vorl.token"), "git config vorl.token", ""};
  // The configured token wins; git's credential helper is asked only when it is empty, and then
  // all three fields are replaced so that the source matches the token.
  if (found.token.empty()) {
    const repo::FoundCredential credential = repo::findCredential(repo::Info{host, "", ""}, dir);
    found = {credential.token, "git credential fill (host=" + host + ")", credential.host};
  }
  if (debugEnabled()) {
    // Only the token's length is written, which still shows whether one was found.
    std::cerr << "debug: credential source: " << found.source << " (token length=" << found.token.size() << ")\n";
  }
  return found;
}

api::Client newClient() {
  const std::string dir = repo::workingDirectory();
  const std::string remote = repo::RemoteName(dir);
  repo::Info info;
  try {
    info = repo::Detect(dir, remote);
  } catch (const std::exception& e) {
    throw base::wrap("detecting repo", e);
  }

  FoundToken found;
  try {
    found = findToken(dir, info.Host);
  } catch (const std::exception& e) {
    throw base::wrap("getting credentials", e);
  }
  api::Client client = api::New(info.APIURL(), found.token, info.Owner, info.Name);
  client.Remote = remote;
  client.Debug = debugEnabled();
  client.CredentialHost = found.credentialHost;
  return client;
}

}  // namespace vorl::cli
