// Durations: any text is parsed or refused with base::Error; a parsed one formats.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/duration.h"
#include "base/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    (void)vorl::base::parseDurationNanos(text);
  } catch (const vorl::base::Error&) {
  }
  try {
    (void)vorl::base::formatDuration(vorl::base::parseDuration(text));
  } catch (const vorl::base::Error&) {
  }
  return 0;
}
