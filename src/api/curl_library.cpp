#include "api/curl_library.h"

#include <dlfcn.h>

#include <string>

#include "base/error.h"

namespace vorl::api {
namespace {

template <typename Fn>
void bind(void* handle, Fn& slot, const char* name) {
  void* symbol = ::dlsym(handle, name);
  if (symbol == nullptr) throw base::Error(std::string("loading libcurl: missing ") + name);
  slot = reinterpret_cast<Fn>(symbol);
}

CurlLibrary load() {
  // The soname of the OpenSSL build of libcurl 7/8 on Debian (libcurl4).
  void* handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    throw base::Error(std::string("loading libcurl: ") + (why != nullptr ? why : "unknown error"));
  }
  CurlLibrary lib{};
  bind(handle, lib.global_init, "curl_global_init");
  bind(handle, lib.easy_init, "curl_easy_init");
  bind(handle, lib.easy_cleanup, "curl_easy_cleanup");
  bind(handle, lib.easy_reset, "curl_easy_reset");
  bind(handle, lib.easy_setopt, "curl_easy_setopt");
  bind(handle, lib.easy_perform, "curl_easy_perform");
  bind(handle, lib.easy_getinfo, "curl_easy_getinfo");
  bind(handle, lib.easy_strerror, "curl_easy_strerror");
  bind(handle, lib.slist_append, "curl_slist_append");
  bind(handle, lib.slist_free_all, "curl_slist_free_all");
  bind(handle, lib.url, "curl_url");
  bind(handle, lib.url_cleanup, "curl_url_cleanup");
  bind(handle, lib.url_set, "curl_url_set");
  bind(handle, lib.url_strerror, "curl_url_strerror");
  if (lib.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw base::Error("initialising libcurl failed");
  return lib;  // the library stays loaded for the rest of the process
}

}  // namespace

const CurlLibrary& curlLibrary() {
  // Thread-safe once-only initialisation; a failed load is retried by the next caller.
  static const CurlLibrary lib = load();
  return lib;
}

}  // namespace vorl::api
