#include "base/json_indent.h"

#include <cstddef>
#include <vector>

#include "base/error.h"
#include "base/quote.h"
#include "base/utf8.h"

namespace vorl::base {
namespace {

constexpr std::string_view kIndent = "  ";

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

// Validates and re-indents in one pass; containers are tracked on an explicit stack so that
// deep nesting cannot exhaust the call stack.
class Indenter {
 public:
  explicit Indenter(std::string_view in) : in_(in) { out_.reserve(in.size() + in.size() / 2); }

  std::string run() {
    value();
    while (!stack_.empty()) {
      skipSpace();
      if (atEnd()) unexpectedEnd();
      const char open = stack_.back();
      const char c = in_[pos_];
      if (c == ',') {
        ++pos_;
        out_ += ',';
        newline();
        if (open == '{') member(); else value();
      } else if (c == (open == '{' ? '}' : ']')) {
        ++pos_;
        stack_.pop_back();
        newline();
        out_ += c;
      } else {
        fail(c, open == '{' ? "after object key:value pair" : "after array element");
      }
    }
    skipSpace();
    if (!atEnd()) fail(in_[pos_], "after top-level value");
    out_ += '\n';
    return std::move(out_);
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
    out_ += '\n';
    for (std::size_t i = 0; i < stack_.size(); ++i) out_ += kIndent;
  }

  // One value; a non-empty container is opened and left on the stack for run() to continue.
  void value() {
    skipSpace();
    const char c = next();
    switch (c) {
      case '{':
      case '[': {
        const char close = c == '{' ? '}' : ']';
        out_ += c;
        skipSpace();
        if (!atEnd() && in_[pos_] == close) {
          ++pos_;
          out_ += close;
          return;
        }
        stack_.push_back(c);
        newline();
        if (c == '{') member(); else value();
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
    out_ += ": ";
    value();
  }

  void literal(std::string_view word) {
    out_ += word[0];
    for (std::size_t i = 1; i < word.size(); ++i) {
      const char c = next();
      if (c != word[i]) {
        fail(c, "in literal " + std::string(word) + " (expecting " +
                    quoteChar(static_cast<unsigned char>(word[i])) + ")");
      }
      out_ += c;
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
    out_ += in_.substr(start, pos_ - start);
  }
  void digits() {
    while (!atEnd() && isDigit(in_[pos_])) ++pos_;
  }

  // A string whose opening quote is consumed; escapes are kept, characters that are unsafe
  // in HTML or in JavaScript source are escaped.
  void string() {
    out_ += '"';
    while (true) {
      const char c = next();
      const auto u = static_cast<unsigned char>(c);
      if (c == '"') break;
      if (u < 0x20) fail(c, "in string literal");
      if (c == '\\') {
        escape();
      } else if (c == '<') {
        out_ += "\\u003c";
      } else if (c == '>') {
        out_ += "\\u003e";
      } else if (c == '&') {
        out_ += "\\u0026";
      } else if (u == 0xE2 && in_.substr(pos_, 2) == "\x80\xA8") {
        pos_ += 2;
        out_ += "\\u2028";
      } else if (u == 0xE2 && in_.substr(pos_, 2) == "\x80\xA9") {
        pos_ += 2;
        out_ += "\\u2029";
      } else {
        out_ += c;
      }
    }
    out_ += '"';
  }
  void escape() {
    out_ += '\\';
    const char c = next();
    switch (c) {
      case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
        out_ += c;
        return;
      case 'u':
        out_ += c;
        for (int i = 0; i < 4; ++i) {
          const char h = next();
          if (!isHex(h)) fail(h, "in \\u hexadecimal character escape");
          out_ += h;
        }
        return;
      default:
        fail(c, "in string escape code");
    }
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::string out_;
  std::vector<char> stack_;  // '{' or '[' of each open container
};

}  // namespace

std::string indentJSON(std::string_view body) { return Indenter(body).run(); }

std::string jsonArrayOf(const std::vector<std::string>& documents) {
  std::string array = "[";
  for (const auto& document : documents) array += (array.size() > 1 ? "," : "") + document;
  return array + "]";
}

std::vector<std::string> jsonArrayElements(std::string_view body) {
  indentJSON(body);  // validates the whole text first: the scan below can trust its structure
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

std::string jsonObjectOf(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string object = "{";
  for (const auto& [name, text] : members) {
    if (object.size() > 1) object += ',';
    object += '"';
    for (const char c : name) {
      const auto u = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        object += '\\';
        object += c;
      } else if (u < 0x20) {
        static constexpr char kHex[] = "0123456789abcdef";
        object += "\\u00";
        object += kHex[u >> 4];
        object += kHex[u & 0xF];
      } else {
        object += c;
      }
    }
    object += "\":" + text;
  }
  return object + "}";
}

}  // namespace vorl::base
