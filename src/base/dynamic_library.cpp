/*
 * Wraps dlopen and dlsym: openLibrary and librarySymbol throw on failure, while loadedLibrary
 * answers null.
 */
#include "base/dynamic_library.h"

#include <dlfcn.h>

namespace vorl::base {

void* openLibrary(const char* soname, const std::string& what) {
  // RTLD_NOW resolves functions here, so an unresolved one fails the load and not a later call.
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    throw Error("loading " + what + ": " + (why != nullptr ? why : "unknown error"));
  }
  return handle;
}

void* loadedLibrary(const char* soname) { return ::dlopen(soname, RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD); }

void* librarySymbol(void* handle, const char* symbol, const std::string& what) {
  void* address = ::dlsym(handle, symbol);
  if (address == nullptr) throw Error("loading " + what + ": missing " + symbol);
  return address;
}

}  // namespace vorl::base
