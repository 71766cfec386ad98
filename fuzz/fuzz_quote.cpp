// %q quoting: any bytes quote between double quotes with no control byte left.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/quote.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string quoted = vorl::base::quote(std::string_view(reinterpret_cast<const char*>(data), size));
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') std::abort();
  for (unsigned char c : quoted) {
    if (c < 0x20 || c == 0x7f) std::abort();
  }
  return 0;
}
