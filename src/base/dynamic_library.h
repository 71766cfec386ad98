#pragma once
// Shared libraries loaded on first use (dlopen), so that runs which never need them start as fast.
#include <string>

#include "base/error.h"

namespace vorl::base {

/// The library `soname`, loaded for the rest of the process; throws Error "loading <what>: <why>".
void* openLibrary(const char* soname, const std::string& what);

/// The library `soname` when this process has already loaded it (as a dependency of another),
/// else null; never loads it.
void* loadedLibrary(const char* soname);

/// The address of `symbol` in `handle`; throws Error "loading <what>: missing <symbol>".
void* librarySymbol(void* handle, const char* symbol, const std::string& what);

/// Binds `slot` to `symbol` of `handle`.
template <typename Fn>
void bindSymbol(void* handle, Fn& slot, const char* symbol, const std::string& what) {
  slot = reinterpret_cast<Fn>(librarySymbol(handle, symbol, what));
}

}  // namespace vorl::base
