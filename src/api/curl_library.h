#pragma once
// libcurl, loaded when the first request is made rather than at start-up: its dependency tree
// (TLS, compression, IDN, ...) would otherwise cost every run, also those that send nothing.
#include <curl/curl.h>

namespace vorl::api {

/// The libcurl entry points the transport uses.
struct CurlLibrary {
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  void (*easy_reset)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
  CURLU* (*url)();
  void (*url_cleanup)(CURLU*);
  CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int);
  const char* (*url_strerror)(CURLUcode);
  curl_version_info_data* (*version_info)(CURLversion);

  /// The TLS library libcurl verifies with, as "OpenSSL/3.0.11"; null when it names none.
  const char* sslBackend() const;
};

/// The loaded and globally initialised library; throws base::Error when it cannot be loaded.
const CurlLibrary& curlLibrary();

}  // namespace vorl::api
