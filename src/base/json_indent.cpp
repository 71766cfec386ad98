#include "base/json_indent.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/byte_scan.h"
#include "base/error.h"
#include "base/json_depth.h"
#include "base/quote.h"
#include "base/stream_write.h"
#include "base/utf8.h"

namespace vorl::base {
namespace {

// Spaces for the indentation of a line, sliced from one run.
constexpr std::string_view kSpaces = "                                                                ";

/// Where the indented text goes: a string, nowhere (a check of the input), or a stream through
/// a buffer.
struct StringSink {
  std::string& text;
  void put(char c) { text += c; }
  void append(std::string_view bytes) { text += bytes; }
};
struct NoSink {
  void put(char) {}
  void append(std::string_view) {}
};
// Writes through `buffer`, in pieces of at most kBufferSize bytes; a longer run goes out directly.
constexpr std::size_t kBufferSize = 64 * 1024;
struct StreamSink {
  std::ostream& out;
  std::string& buffer;
  void put(char c) {
    if (buffer.size() == kBufferSize) flush();
    buffer += c;
  }
  void append(std::string_view bytes) {
    if (buffer.size() + bytes.size() > kBufferSize) flush();
    if (bytes.size() >= kBufferSize) return writeAll(out, bytes);
    buffer += bytes;
  }
  void flush() {
    writeAll(out, buffer);
    buffer.clear();
  }
};

// A byte as an error message shows it: 'x', with escapes for the unprintable; bytes above
// 0x7f are named as the Latin-1 character of the same value.
std::string quoteChar(unsigned char c) {
  if (c == '\'') return R"('\'')";
  if (c == '"') return R"('"')";
  std::string utf8;
  appendUtf8(utf8, c);
  const std::string quoted = quote(utf8);
  return "'" + quoted.substr(1, quoted.size() - 2) + "'";
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Validates and re-indents in one pass; containers are tracked on an explicit stack, and a
// text nested deeper than kMaxJsonDepth is refused (each level indents every line inside it).
template <typename Sink>
class Indenter {
 public:
  /// `depth`: the level the text starts at (an element of an array being written is at 1);
  /// `lastNewline`: whether the text ends with a newline (a whole document does).
  Indenter(std::string_view in, Sink& out, std::size_t depth = 0, bool lastNewline = true)
      : in_(in), out_(out), depth_(depth), lastNewline_(lastNewline) {}

  void run() {
    value();
    while (!stack_.empty()) {
      skipSpace();
      if (atEnd()) unexpectedEnd();
      const char open = stack_.back();
      const char c = in_[pos_];
      if (opened_) {
        opened_ = false;
        if (open == '{') member(); else value();
      } else if (c == ',') {
        ++pos_;
        out_.put(',');
        newline();
        if (open == '{') member(); else value();
      } else if (c == (open == '{' ? '}' : ']')) {
        ++pos_;
        stack_.pop_back();
        newline();
        out_.put(c);
      } else {
        fail(c, open == '{' ? "after object key:value pair" : "after array element");
      }
    }
    skipSpace();
    if (!atEnd()) fail(in_[pos_], "after top-level value");
    if (lastNewline_) out_.put('\n');
  }

 private:
  bool atEnd() const { return pos_ >= in_.size(); }
  void skipSpace() {
    while (!atEnd() && isSpace(in_[pos_])) ++pos_;
  }
  [[noreturn]] static void unexpectedEnd() { throw Error("unexpected end of JSON input"); }
  [[noreturn]] static void fail(char c, std::string_view context) {
    throw Error("invalid character " + quoteChar(static_cast<unsigned char>(c)) + " " +
                std::string(context));
  }
  char next() {
    if (atEnd()) unexpectedEnd();
    return in_[pos_++];
  }
  void newline() {
    out_.put('\n');
    for (std::size_t width = 2 * (depth_ + stack_.size()); width > 0;) {
      const std::size_t run = std::min(width, kSpaces.size());
      out_.append(kSpaces.substr(0, run));
      width -= run;
    }
  }

  // One value; a non-empty container is opened and left on the stack for run() to read its
  // first member or element, so that nesting never deepens the call stack.
  void value() {
    skipSpace();
    const char c = next();
    switch (c) {
      case '{':
      case '[': {
        if (depth_ + stack_.size() >= kMaxJsonDepth) throw JsonTooDeep();
        const char close = c == '{' ? '}' : ']';
        out_.put(c);
        skipSpace();
        if (!atEnd() && in_[pos_] == close) {
          ++pos_;
          out_.put(close);
          return;
        }
        stack_.push_back(c);
        newline();
        opened_ = true;
        return;
      }
      case '"':
        string();
        return;
      case 't':
        literal("true");
        return;
      case 'f':
        literal("false");
        return;
      case 'n':
        literal("null");
        return;
      default:
        if (c == '-' || isDigit(c)) {
          number(c);
          return;
        }
        fail(c, "looking for beginning of value");
    }
  }

  // A key, its colon and the start of its value.
  void member() {
    skipSpace();
    const char c = next();
    if (c != '"') fail(c, "looking for beginning of object key string");
    string();
    skipSpace();
    const char colon = next();
    if (colon != ':') fail(colon, "after object key");
    out_.append(": ");
    value();
  }

  void literal(std::string_view word) {
    out_.put(word[0]);
    for (std::size_t i = 1; i < word.size(); ++i) {
      const char c = next();
      if (c != word[i]) {
        fail(c, "in literal " + std::string(word) + " (expecting " +
                    quoteChar(static_cast<unsigned char>(word[i])) + ")");
      }
      out_.put(c);
    }
  }

  // The number text as written; `first` is already consumed.
  void number(char first) {
    const std::size_t start = pos_ - 1;
    char c = first;
    if (c == '-') {
      c = next();
      if (!isDigit(c)) fail(c, "in numeric literal");
    }
    if (c != '0') digits();
    if (!atEnd() && in_[pos_] == '.') {
      ++pos_;
      c = next();
      if (!isDigit(c)) fail(c, "after decimal point in numeric literal");
      digits();
    }
    if (!atEnd() && (in_[pos_] == 'e' || in_[pos_] == 'E')) {
      ++pos_;
      c = next();
      if (c == '+' || c == '-') c = next();
      if (!isDigit(c)) fail(c, "in exponent of numeric literal");
      digits();
    }
    out_.append(in_.substr(start, pos_ - start));
  }
  void digits() {
    while (!atEnd() && isDigit(in_[pos_])) ++pos_;
  }

  // A string whose opening quote is consumed; escapes are kept, characters that are unsafe
  // in HTML or in JavaScript source are escaped.
  void string() {
    out_.put('"');
    while (true) {
      const char* const begin = in_.data() + pos_;
      const char* const end = in_.data() + in_.size();
      // Characters from U+0080 up pass as they are, but for U+2028 and U+2029 (0xE2 ...).
      const char* run = bytes::skipPlain<false, '"', '\\', '<', '>', '&', 0xE2>(begin, end);
      out_.append(std::string_view(begin, static_cast<std::size_t>(run - begin)));
      pos_ += static_cast<std::size_t>(run - begin);
      const char c = next();
      const auto u = static_cast<unsigned char>(c);
      if (c == '"') break;
      if (u < 0x20) fail(c, "in string literal");
      if (c == '\\') {
        escape();
      } else if (c == '<') {
        out_.append("\\u003c");
      } else if (c == '>') {
        out_.append("\\u003e");
      } else if (c == '&') {
        out_.append("\\u0026");
      } else if (u == 0xE2 && in_.substr(pos_, 2) == "\x80\xA8") {
        pos_ += 2;
        out_.append("\\u2028");
      } else if (u == 0xE2 && in_.substr(pos_, 2) == "\x80\xA9") {
        pos_ += 2;
        out_.append("\\u2029");
      } else {
        out_.put(c);
      }
    }
    out_.put('"');
  }
  void escape() {
    out_.put('\\');
    const char c = next();
    switch (c) {
      case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
        out_.put(c);
        return;
      case 'u':
        out_.put(c);
        for (int i = 0; i < 4; ++i) {
          const char h = next();
          if (!isHex(h)) fail(h, "in \\u hexadecimal character escape");
          out_.put(h);
        }
        return;
      default:
        fail(c, "in string escape code");
    }
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  Sink& out_;
  std::size_t depth_;
  bool lastNewline_;
  std::vector<char> stack_;  // '{' or '[' of each open container, at most kMaxJsonDepth
  bool opened_ = false;      // the innermost open container has no member or element read yet
};

// Checks `body` as the indenter reads it, writing nothing.
void check(std::string_view body) {
  NoSink none;
  Indenter(body, none).run();
}

}  // namespace

std::string indentJSON(std::string_view body) {
  std::string text;
  text.reserve(body.size() + body.size() / 2);
  StringSink sink{text};
  Indenter(body, sink).run();
  return text;
}

void writeIndentedJSON(std::ostream& out, std::string_view body) {
  check(body);
  std::string buffer;
  buffer.reserve(kBufferSize);
  StreamSink sink{out, buffer};
  Indenter(body, sink).run();
  sink.flush();
}

IndentedArrayWriter::IndentedArrayWriter(std::ostream& out) : out_(out) { buffer_.reserve(kBufferSize); }

void IndentedArrayWriter::add(std::string_view element) {
  StreamSink sink{out_, buffer_};
  sink.append(count_++ > 0 ? ",\n  " : "[\n  ");
  Indenter(element, sink, 1, false).run();
}

void IndentedArrayWriter::flush() { StreamSink{out_, buffer_}.flush(); }

void IndentedArrayWriter::finish() {
  StreamSink sink{out_, buffer_};
  sink.append(count_ > 0 ? "\n]\n" : "[]\n");
  sink.flush();
}

std::string jsonArrayOf(const std::vector<std::string>& documents) {
  std::string array = "[";
  for (const auto& document : documents) array += (array.size() > 1 ? "," : "") + document;
  return array + "]";
}

std::vector<std::string> jsonArrayElements(std::string_view body) {
  check(body);  // the whole text first: the scan below can trust its structure
  std::size_t pos = 0;
  const auto skipSpace = [&] {
    while (pos < body.size() && isSpace(body[pos])) ++pos;
  };
  skipSpace();
  if (body.substr(pos, 4) == "null") return {};
  if (body[pos] != '[') throw Error("not a JSON array");
  std::vector<std::string> elements;
  std::size_t depth = 0, start = pos + 1;
  const auto take = [&] {
    std::string_view element = body.substr(start, pos - start);
    while (!element.empty() && isSpace(element.front())) element.remove_prefix(1);
    while (!element.empty() && isSpace(element.back())) element.remove_suffix(1);
    if (!element.empty()) elements.emplace_back(element);
    start = pos + 1;
  };
  bool inString = false;
  for (++pos; pos < body.size(); ++pos) {
    const char c = body[pos];
    if (inString) {
      if (c == '\\') ++pos;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (depth == 0) break;
      --depth;
    } else if (c == ',' && depth == 0) {
      take();
    }
  }
  take();
  return elements;
}

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

std::string jsonObjectOf(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string object = "{";
  for (const auto& [name, text] : members) {
    if (object.size() > 1) object += ',';
    appendJsonString(object, name);
    object += ':';
    object += text;
  }
  return object + "}";
}

}  // namespace vorl::base
