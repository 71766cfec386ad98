/*
 * Checks a JSON text in one pass and turns it into a flat list of entries, then decodes strings
 * from that list on demand. JsonTape::index hands an empty tape to JsonTapeBuilder, whose run()
 * moves one cursor over the text while value(), member() and the token readers append entries in
 * text order. A container's entry is added at its opening bracket and completed by close(), so its
 * `next` leads past everything inside it. A token reader that returns false makes index() return
 * nothing, while too much nesting throws. The later string readers do no checks of their own and
 * rely on those made here.
 */
#include "base/json_tape.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/byte_scan.h"
#include "base/json_depth.h"
#include "base/utf8.h"

namespace vorl::base {

// Builds the entries in one pass; open containers are kept on an explicit stack, at most
// kMaxJsonDepth deep.
class JsonTapeBuilder {
 public:
  explicit JsonTapeBuilder(JsonTape& tape)
      : tape_(tape), start_(tape.text_.data()), p_(start_), end_(start_ + tape.text_.size()) {
    // Member names, short values and containers: about one entry per 16 bytes of typical answers.
    tape_.entries_.reserve(tape.text_.size() / 16 + 4);
  }

  bool run() {
    // A byte order mark is accepted only whole and only at the very start; the root entry's
    // `begin` is then 3, not 0.
    if (static_cast<unsigned char>(at()) == 0xEF) {
      if (end_ - p_ < 3 || p_[1] != '\xBB' || p_[2] != '\xBF') return false;
      p_ += 3;
    }
    if (!value()) return false;
    while (!open_.empty()) {
      skipSpace();
      if (p_ == end_) return false;
      const std::uint32_t container = open_.back();
      const bool object = tape_.entries_[container].kind == JsonTape::Kind::Object;
      // Right after an opening bracket the first item must come without a comma. An empty
      // container never gets here, since value() closes it at once, and "[1,]" fails because
      // value() finds ']' after the comma.
      if (opened_) {
        opened_ = false;
        if (!(object ? member() : value())) return false;
      } else if (*p_ == ',') {
        ++p_;
        if (!(object ? member() : value())) return false;
      } else if (*p_ == (object ? '}' : ']')) {
        ++p_;
        close(container);
        open_.pop_back();
      } else {
        return false;
      }
    }
    // Only whitespace may follow the root value, so "1 2" is refused here.
    skipSpace();
    return p_ == end_;
  }

 private:
  using Kind = JsonTape::Kind;

  // The end of the text reads as '\0', which no token starts with, so callers need no separate
  // bounds check.
  char at() const { return p_ < end_ ? *p_ : '\0'; }
  std::uint32_t offset() const { return static_cast<std::uint32_t>(p_ - start_); }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  void skipSpace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // `next` starts as the following entry, which is already right for scalars and names; close()
  // corrects it for containers. Returns an index, because a later push_back may move the entries
  // and leave a reference dangling.
  std::uint32_t add(Kind kind) {
    const auto index = static_cast<std::uint32_t>(tape_.entries_.size());
    tape_.entries_.push_back({offset(), 0, index + 1, kind, false});
    return index;
  }
  // Must run once the closing bracket is consumed and all items are added. For {"a":[1,2]} the
  // entries are object 0, name 1, array 2, numbers 3 and 4; closing the array sets its end to 10
  // and its next to 5.
  void close(std::uint32_t container) {
    auto& entry = tape_.entries_[container];
    entry.end = offset();
    entry.next = static_cast<std::uint32_t>(tape_.entries_.size());
  }

  // One value; a non-empty container is opened and left on the stack for run() to read its
  // first member or element, so that nesting never deepens the call stack.
  bool value() {
    skipSpace();
    switch (at()) {
      case '{':
      case '[': {
        // Checked before the entry is added, so the 512th open level passes and the 513th throws,
        // even when that container is empty.
        if (open_.size() >= kMaxJsonDepth) throw JsonTooDeep();
        const bool object = *p_ == '{';
        const std::uint32_t container = add(object ? Kind::Object : Kind::Array);
        ++p_;
        skipSpace();
        if (at() == (object ? '}' : ']')) {
          ++p_;
          close(container);
          return true;
        }
        open_.push_back(container);
        opened_ = true;
        return true;
      }
      case '"':
        return string();
      case 't':
        return literal("true", Kind::True);
      case 'f':
        return literal("false", Kind::False);
      case 'n':
        return literal("null", Kind::Null);
      default:
        return (at() == '-' || isDigit(at())) && number();
    }
  }

  // A member name, its colon and its value.
  bool member() {
    skipSpace();
    // The name gets a String entry directly before its value's entry; forEachMember depends on
    // that pairing.
    if (at() != '"' || !string()) return false;
    skipSpace();
    if (at() != ':') return false;
    ++p_;
    return value();
  }

  // Compares only the word itself. For "nullx" this succeeds and run() then refuses the 'x'.
  bool literal(std::string_view word, Kind kind) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) {
      return false;
    }
    const std::uint32_t entry = add(kind);
    p_ += word.size();
    tape_.entries_[entry].end = offset();
    return true;
  }

  bool number() {
    // The kind is provisional until the whole number has been read, when it may become Negative or
    // Float.
    const std::uint32_t entry = add(Kind::Unsigned);
    const char* first = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    // A leading zero stands alone: for "01" the number ends after the 0, and run() refuses the 1
    // as neither a comma nor a closing bracket.
    if (at() == '0') {
      ++p_;
    } else if (isDigit(at())) {
      while (isDigit(at())) ++p_;
    } else {
      return false;
    }
    bool integral = true;
    if (at() == '.') {
      integral = false;
      ++p_;
      if (!isDigit(at())) return false;
      while (isDigit(at())) ++p_;
    }
    if (at() == 'e' || at() == 'E') {
      integral = false;
      ++p_;
      if (at() == '+' || at() == '-') ++p_;
      if (!isDigit(at())) return false;
      while (isDigit(at())) ++p_;
    }
    auto& e = tape_.entries_[entry];
    e.end = offset();
    // As the JSON library reads numbers: integers that fit 64 bits stay integers, anything else
    // is a double, which must be finite.
    if (integral) {
      std::uint64_t magnitude = 0;
      std::int64_t signedValue = 0;
      // A negative number is parsed with its sign into a signed type, so -9223372036854775808
      // still fits. 18446744073709551616 is one past the unsigned range, gives an error here and
      // falls through to Float.
      const auto result = negative ? std::from_chars(first, p_, signedValue) : std::from_chars(first, p_, magnitude);
      if (result.ec == std::errc()) {
        e.kind = negative ? Kind::Negative : Kind::Unsigned;
        return true;
      }
    }
    e.kind = Kind::Float;
    // strtod needs a terminated string, which a slice of the text is not. The value is used only
    // to refuse overflow, such as 1e400, and is not stored.
    const std::string digits(first, p_);
    return std::isfinite(std::strtod(digits.c_str(), nullptr));
  }

  bool string() {
    const std::uint32_t entry = add(Kind::String);
    ++p_;
    while (true) {
      // Jumps to the next byte that needs a decision: a quote, a backslash, a control character or
      // the start of a multi-byte character.
      p_ = bytes::skipPlain<true, '"', '\\'>(p_, end_);
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        tape_.entries_[entry].end = offset();
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        // Marks the entry so that string() decodes it; unmarked strings are copied straight from
        // the text.
        tape_.entries_[entry].escaped = true;
        if (!escape()) return false;
      } else if (!utf8()) {  // the first byte of a multi-byte character
        return false;
      }
    }
  }

  // Four hexadecimal digits after "\u"; -1 when they are not.
  int hex4() {
    if (end_ - p_ < 4) return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *p_++;
      int digit;
      if (isDigit(c)) digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else return -1;
      value = value * 16 + digit;
    }
    return value;
  }

  bool escape() {
    ++p_;
    switch (at()) {
      case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
        ++p_;
        return true;
      case 'u': {
        ++p_;
        const int first = hex4();
        if (first < 0 || (first >= 0xDC00 && first <= 0xDFFF)) return false;
        if (first < 0xD800 || first > 0xDBFF) return true;
        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
        p_ += 2;
        const int second = hex4();
        return second >= 0xDC00 && second <= 0xDFFF;
      }
      default:
        return false;
    }
  }

  // One well-formed UTF-8 sequence (RFC 3629): no overlong forms, surrogates or values past
  // U+10FFFF.
  bool utf8() {
    const CodePoint c = decodeAt(tape_.text_, offset());
    if (!c.valid) return false;
    p_ += c.size;
    return true;
  }

  JsonTape& tape_;
  const char* start_;
  const char* p_;
  const char* end_;
  std::vector<std::uint32_t> open_;
  bool opened_ = false;  // the innermost open container has no member or element read yet
};

namespace {

// Takes only valid hexadecimal digits; anything outside the two tested ranges is treated as an
// upper-case letter.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

int hex4At(const char* p) { return hexValue(p[0]) << 12 | hexValue(p[1]) << 8 | hexValue(p[2]) << 4 | hexValue(p[3]); }

}  // namespace

std::optional<JsonTape> JsonTape::index(std::string_view text) {
  // Offsets and entry indices are 32 bits wide, so a longer text could not be addressed.
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  JsonTape tape(text);
  if (!JsonTapeBuilder(tape).run()) return std::nullopt;
  return tape;
}

// `at` must be a String entry, because the first and last bytes are dropped as quotes.
std::string JsonTape::string(std::uint32_t at) const {
  const Entry& e = entries_[at];
  const std::string_view content = text_.substr(e.begin + 1, e.end - e.begin - 2);
  if (!e.escaped) return std::string(content);
  std::string out;
  out.reserve(content.size());
  // Escapes were checked when the tape was built.
  for (std::size_t i = 0; i < content.size();) {
    const std::size_t slash = content.find('\\', i);
    // When no backslash is left, `slash` is npos and the oversized length is clamped, so this
    // appends the whole rest.
    out.append(content.substr(i, slash - i));
    if (slash == std::string_view::npos) break;
    const char kind = content[slash + 1];
    i = slash + 2;
    switch (kind) {
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        std::uint32_t cp = static_cast<std::uint32_t>(hex4At(content.data() + i));
        i += 4;
        // `i` now stands at the second escape, so its digits start 2 further on and the whole
        // escape is 6 long. For D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          const auto low = static_cast<std::uint32_t>(hex4At(content.data() + i + 2));
          i += 6;
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, cp);
        break;
      }
      default: out += kind; break;  // '"', '\\', '/'
    }
  }
  return out;
}

bool JsonTape::stringEquals(std::uint32_t at, std::string_view value) const {
  const Entry& e = entries_[at];
  if (e.escaped) return string(at) == value;
  return text_.substr(e.begin + 1, e.end - e.begin - 2) == value;
}

// Counts by walking the direct items and skipping nested content through `next`, so the cost grows
// with the count; avoid calling it in a loop condition.
std::size_t JsonTape::size(std::uint32_t at) const {
  std::size_t count = 0;
  if (entries_[at].kind == Kind::Object) {
    forEachMember(at, [&](std::uint32_t, std::uint32_t) { ++count; });
  } else {
    forEachElement(at, [&](std::uint32_t) { ++count; });
  }
  return count;
}

}  // namespace vorl::base
