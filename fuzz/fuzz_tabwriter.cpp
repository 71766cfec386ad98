// The column writer: any text, with tabs, newlines, colour brackets and control bytes, aligns.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "base/tabwriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ostringstream out;
  vorl::base::TabWriter writer(out);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Written in two pieces, so a cell or a bracketed run may straddle the calls.
  writer.write(text.substr(0, size / 2));
  writer.write(text.substr(size / 2));
  writer.flush();
  return 0;
}
