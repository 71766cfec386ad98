#include "base/utf8.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace vorl::base {
namespace {

// A UTF-8 character-class locale of our own, so the classification never depends on (or
// changes) the process locale.
locale_t utf8Locale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (l == static_cast<locale_t>(nullptr)) l = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    return l;
  }();
  return loc;
}

// Unicode format characters (category Cf): invisible, so never printed as they are.
bool isFormat(char32_t cp) {
  static constexpr struct {
    char32_t lo, hi;
  } kRanges[] = {
      {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
      {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
      {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
      {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
      {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
      {0xE0020, 0xE007F},
  };
  for (const auto& r : kRanges) {
    if (cp >= r.lo && cp <= r.hi) return true;
  }
  return false;
}

}  // namespace

CodePoint decodeAt(std::string_view s, std::size_t pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return {b0, 1, false};
  }
  if (pos + len > s.size()) return {b0, 1, false};
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return {b0, 1, false};
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {b0, 1, false};
  return {cp, len, true};
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u32string toCodePoints(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const CodePoint c = decodeAt(s, i);
    out += c.valid ? c.value : U'\uFFFD';
    i += c.size;
  }
  return out;
}

std::size_t codePointCount(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += decodeAt(s, i).size) ++n;
  return n;
}

bool isSpace(char32_t cp) {
  switch (cp) {
    case U'\t': case U'\n': case U'\v': case U'\f': case U'\r': case U' ':
    case U'\u0085': case U'\u00A0': case U'\u1680': case U'\u2028': case U'\u2029':
    case U'\u202F': case U'\u205F': case U'\u3000':
      return true;
    default:
      return cp >= U'\u2000' && cp <= U'\u200A';
  }
}

bool isPrint(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F) return false;
  if (cp < 0x7F) return true;
  if (isSpace(cp) || isFormat(cp)) return false;  // only the ASCII space counts as printable
  return iswprint_l(static_cast<wint_t>(cp), utf8Locale()) != 0;
}

char toLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

bool equalFoldAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (toLowerAscii(a[i]) != toLowerAscii(b[i])) return false;
  }
  return true;
}

char32_t toLower(char32_t cp) {
  if (cp < 0x80) return static_cast<unsigned char>(toLowerAscii(static_cast<char>(cp)));
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), utf8Locale()));
}

std::string trimSpace(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    const CodePoint c = decodeAt(s, begin);
    if (!c.valid || !isSpace(c.value)) break;
    begin += c.size;
  }
  std::size_t end = begin;
  for (std::size_t i = begin; i < s.size();) {
    const CodePoint c = decodeAt(s, i);
    i += c.size;
    if (!c.valid || !isSpace(c.value)) end = i;
  }
  return std::string(s.substr(begin, end - begin));
}

std::vector<std::string> splitFields(std::string_view s) {
  std::vector<std::string> fields;
  std::string current;
  bool inField = false;
  for (std::size_t i = 0; i < s.size();) {
    const CodePoint c = decodeAt(s, i);
    if (c.valid && isSpace(c.value)) {
      if (inField) fields.push_back(std::move(current));
      current.clear();
      inField = false;
    } else {
      current.append(s.substr(i, c.size));
      inField = true;
    }
    i += c.size;
  }
  if (inField) fields.push_back(std::move(current));
  return fields;
}

std::string toLowerUnicode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const CodePoint c = decodeAt(s, i);
    if (c.valid) {
      appendUtf8(out, toLower(c.value));
    } else {
      out += s[i];
    }
    i += c.size;
  }
  return out;
}

}  // namespace vorl::base
