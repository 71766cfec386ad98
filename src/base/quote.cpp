/*
 * Builds text for messages in one pass over the input. quote decodes one code point at a time,
 * copies printable ones and escapes the rest through appendHex, while baseName trims a view and
 * copies only the final element.
 */
#include "base/quote.h"

#include <cstdio>

#include "base/utf8.h"

namespace vorl::base {
namespace {

void appendHex(std::string& out, const char* format, unsigned value) {
  // The longest result, \U with eight digits, needs 11 bytes with its terminator.
  char buf[16];
  std::snprintf(buf, sizeof buf, format, value);
  out += buf;
}

}  // namespace

std::string quote(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const CodePoint c = decodeAt(s, i);
    if (!c.valid) {
      // Without the cast a negative char would widen to \xffffffff instead of \xff.
      appendHex(out, "\\x%02x", static_cast<unsigned char>(s[i]));
    } else if (c.value == U'"' || c.value == U'\\') {
      out += '\\';
      out += static_cast<char>(c.value);
    } else if (isPrint(c.value)) {
      out.append(s.substr(i, c.size));
    } else {
      switch (c.value) {
        case U'\a': out += "\\a"; break;
        case U'\b': out += "\\b"; break;
        case U'\f': out += "\\f"; break;
        case U'\n': out += "\\n"; break;
        case U'\r': out += "\\r"; break;
        case U'\t': out += "\\t"; break;
        case U'\v': out += "\\v"; break;
        default:
          if (c.value < 0x80) {
            appendHex(out, "\\x%02x", static_cast<unsigned>(c.value));
          } else if (c.value <= 0xFFFF) {
            appendHex(out, "\\u%04x", static_cast<unsigned>(c.value));
          } else {
            appendHex(out, "\\U%08x", static_cast<unsigned>(c.value));
          }
      }
    }
    i += c.size;
  }
  out += '"';
  return out;
}

std::string baseName(std::string_view path) {
  if (path.empty()) return ".";
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // The loop above keeps one character, so "///" arrives here as "/".
  if (path == "/") return "/";
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace vorl::base
