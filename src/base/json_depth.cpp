#include "base/json_depth.h"

#include <algorithm>

#include "base/byte_scan.h"

namespace vorl::base {

JsonTooDeep::JsonTooDeep()
    : Error("the server's answer is nested too deeply") {}

void checkJsonDepth(std::string_view text) {
  std::size_t depth = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char c = *p++;
    if (c == '"') {
      // Brackets inside strings do not count; the string ends at its first unescaped quote.
      while ((p = bytes::skipPlain<false, '"', '\\'>(p, end)) < end && *p != '"') {
        p = *p == '\\' ? std::min(p + 2, end) : p + 1;
      }
      if (p < end) ++p;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) throw JsonTooDeep();
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
}

}  // namespace vorl::base
