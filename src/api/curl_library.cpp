#include "api/curl_library.h"

#include <string>

#include "base/dynamic_library.h"
#include "base/error.h"

namespace vorl::api {
namespace {

CurlLibrary load() {
  // The soname of the OpenSSL build of libcurl 7/8 on Debian (libcurl4).
  void* handle = base::openLibrary("libcurl.so.4", "libcurl");
  CurlLibrary lib{};
  base::bindSymbol(handle, lib.global_init, "curl_global_init", "libcurl");
  base::bindSymbol(handle, lib.easy_init, "curl_easy_init", "libcurl");
  base::bindSymbol(handle, lib.easy_cleanup, "curl_easy_cleanup", "libcurl");
  base::bindSymbol(handle, lib.easy_reset, "curl_easy_reset", "libcurl");
  base::bindSymbol(handle, lib.easy_setopt, "curl_easy_setopt", "libcurl");
  base::bindSymbol(handle, lib.easy_perform, "curl_easy_perform", "libcurl");
  base::bindSymbol(handle, lib.easy_getinfo, "curl_easy_getinfo", "libcurl");
  base::bindSymbol(handle, lib.easy_strerror, "curl_easy_strerror", "libcurl");
  base::bindSymbol(handle, lib.slist_append, "curl_slist_append", "libcurl");
  base::bindSymbol(handle, lib.slist_free_all, "curl_slist_free_all", "libcurl");
  base::bindSymbol(handle, lib.url, "curl_url", "libcurl");
  base::bindSymbol(handle, lib.url_cleanup, "curl_url_cleanup", "libcurl");
  base::bindSymbol(handle, lib.url_set, "curl_url_set", "libcurl");
  base::bindSymbol(handle, lib.url_strerror, "curl_url_strerror", "libcurl");
  base::bindSymbol(handle, lib.version_info, "curl_version_info", "libcurl");
  if (lib.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw base::Error("initialising libcurl failed");
  return lib;  // the library stays loaded for the rest of the process
}

}  // namespace

const char* CurlLibrary::sslBackend() const {
  const curl_version_info_data* info = version_info(CURLVERSION_NOW);
  return info != nullptr ? info->ssl_version : nullptr;
}

const CurlLibrary& curlLibrary() {
  // Thread-safe once-only initialisation; a failed load is retried by the next caller.
  static const CurlLibrary lib = load();
  return lib;
}

}  // namespace vorl::api
