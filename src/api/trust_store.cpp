/*
 * Works out once per process which certificate file and directories libcurl gets. decide() reads
 * the environment and, unless SSL_CERT_FILE names a bundle, asks OpenSSL's own library for its
 * default directory and looks there for hash links. chooseTrustStore() turns those findings into
 * settings without touching the system itself, and processTrustStore() keeps the result.
 */
#include "api/trust_store.h"

#include <dirent.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "api/curl_library.h"
#include "base/dynamic_library.h"

namespace vorl::api {
namespace {

bool isHashLinkName(std::string_view name) {
  // eight hex digits, a dot, a sequence number: the names OpenSSL looks a subject hash up by
  if (name.size() < 10 || name[8] != '.') return false;
  // Index 8 is the dot already checked above, so it passes both tests; upper-case hex digits are
  // refused.
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    const bool digit = c >= '0' && c <= '9';
    if (i < 8 ? !hex : i > 8 && !digit) return false;
  }
  return true;
}

std::string environment(const char* name) {
  const char* value = name != nullptr ? std::getenv(name) : nullptr;
  return value != nullptr ? value : "";
}

/// OpenSSL's default certificate directory and the name of the variable overriding it, read
/// from the libcrypto that libcurl itself loaded; nothing when libcurl verifies otherwise.
struct OpenSslDefaults {
  std::string dir;
  std::string dirVariable = "SSL_CERT_DIR";
};

OpenSslDefaults openSslDefaults() {
  OpenSslDefaults found;
  const char* backend = curlLibrary().sslBackend();
  // rfind from position 0 is a prefix test: any other TLS backend leaves the directory empty,
  // which later counts as not hashed.
  if (backend == nullptr || std::string_view(backend).rfind("OpenSSL/", 0) != 0) return found;
  void* crypto = base::loadedLibrary("libcrypto.so.3");
  if (crypto == nullptr) return found;
  const char* (*defaultDir)() = nullptr;
  const char* (*defaultDirEnv)() = nullptr;
  try {
    base::bindSymbol(crypto, defaultDir, "X509_get_default_cert_dir", "libcrypto");
    base::bindSymbol(crypto, defaultDirEnv, "X509_get_default_cert_dir_env", "libcrypto");
  } catch (const std::exception&) {
    return found;
  }
  if (const char* dir = defaultDir(); dir != nullptr) found.dir = dir;
  if (const char* name = defaultDirEnv(); name != nullptr && *name != '\0') found.dirVariable = name;
  return found;
}

TrustStore decide() {
  TrustInputs inputs;
  inputs.certFile = environment("SSL_CERT_FILE");
  if (inputs.certFile.empty()) {
    // The directory is looked at only when the bundle file would be libcurl's default.
    const OpenSslDefaults defaults = openSslDefaults();
    inputs.certDir = environment(defaults.dirVariable.c_str());
    inputs.systemDir = defaults.dir;
    inputs.systemDirHashed = !inputs.systemDir.empty() && holdsHashLinks(inputs.systemDir);
  } else {
    inputs.certDir = environment("SSL_CERT_DIR");
  }
  return chooseTrustStore(inputs);
}

}  // namespace

TrustStore chooseTrustStore(const TrustInputs& inputs) {
  TrustStore store;
  if (!inputs.certFile.empty()) {
    store.caFile = inputs.certFile;
    if (!inputs.certDir.empty()) store.caPath = inputs.certDir;
    return store;
  }
  if (inputs.systemDirHashed) {
    // An empty string is not the same as an unset member: it switches the default bundle off,
    // where unset would keep it.
    store.caFile = "";
    // With certDir "/a" and systemDir "/b" this gives "/a:/b", so the user's directory is searched
    // first.
    store.caPath = inputs.certDir.empty() ? inputs.systemDir : inputs.certDir + ":" + inputs.systemDir;
    return store;
  }
  if (!inputs.certDir.empty()) store.caPath = inputs.certDir;
  return store;
}

bool holdsHashLinks(const std::string& dir) {
  // The unique_ptr closes the listing on every return; a directory that cannot be opened counts as
  // holding no links.
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(dir.c_str()), ::closedir);
  if (!listing) return false;
  while (const dirent* entry = ::readdir(listing.get())) {
    if (isHashLinkName(entry->d_name)) return true;
  }
  return false;
}

const TrustStore& processTrustStore() {
  // Initialised on the first call, so later changes to the environment have no effect.
  static const TrustStore store = decide();
  return store;
}

}  // namespace vorl::api
