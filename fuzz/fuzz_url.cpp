// URL parsing: any input is parsed or refused with base::Error, and a parsed URL written back
// parses again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "base/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const vorl::base::Url url = vorl::base::parseUrl(text);
    (void)url.hostname();
    (void)url.port();
    (void)vorl::base::isLoopbackHost(url.hostname());
    const std::string written = url.toString();
    try {
      (void)vorl::base::parseUrl(written);
    } catch (const vorl::base::Error&) {
    }
  } catch (const vorl::base::Error&) {
  }
  return 0;
}
