/*
 * Loads libjq on first use and fills a table of function pointers that jqLibrary hands out by
 * reference. A missing symbol throws, so callers do not get a half-filled table.
 */
#include "base/jq_library.h"

#include <string>

#include "base/dynamic_library.h"
#include "base/error.h"

namespace vorl::base {
namespace {

JqLibrary load() {
  // The soname of Debian's libjq1 (jq 1.6 and 1.7).
  void* handle = openLibrary("libjq.so.1", "libjq");
  JqLibrary lib{};
  // Each address is cast to its slot's own type, so a slot whose signature differs from the C
  // function's would go unnoticed here.
  bindSymbol(handle, lib.init, "jq_init", "libjq");
  bindSymbol(handle, lib.set_error_cb, "jq_set_error_cb", "libjq");
  bindSymbol(handle, lib.compile, "jq_compile", "libjq");
  bindSymbol(handle, lib.start, "jq_start", "libjq");
  bindSymbol(handle, lib.next, "jq_next", "libjq");
  bindSymbol(handle, lib.teardown, "jq_teardown", "libjq");
  bindSymbol(handle, lib.get_kind, "jv_get_kind", "libjq");
  bindSymbol(handle, lib.copy, "jv_copy", "libjq");
  bindSymbol(handle, lib.free, "jv_free", "libjq");
  bindSymbol(handle, lib.invalid_get_msg, "jv_invalid_get_msg", "libjq");
  bindSymbol(handle, lib.invalid_has_msg, "jv_invalid_has_msg", "libjq");
  bindSymbol(handle, lib.string_length_bytes, "jv_string_length_bytes", "libjq");
  bindSymbol(handle, lib.string_value, "jv_string_value", "libjq");
  bindSymbol(handle, lib.dump_string, "jv_dump_string", "libjq");
  bindSymbol(handle, lib.parse_sized, "jv_parse_sized", "libjq");
  return lib;  // the library stays loaded for the rest of the process
}

}  // namespace

const JqLibrary& jqLibrary() {
  // Initialised once, even when threads race to the first call; if load throws, the next call
  // tries again.
  static const JqLibrary lib = load();
  return lib;
}

}  // namespace vorl::base
