// Re-indentation of --json output: any body is re-indented or refused with base::Error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "base/json_indent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    (void)vorl::base::indentJSON(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const vorl::base::Error&) {
  }
  return 0;
}
