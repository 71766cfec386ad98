/*
 * Reads single JSON values and turns them into strings, booleans, integers and times, throwing an
 * error with the member's path when the type does not fit. A Value answers from the text's index
 * when it has a tape and from the JSON library's node otherwise. Both branches must give the same
 * results, because decodeJSON() tries the index first and falls back to the document. An Error on
 * the index merely triggers that second decoding, so the messages reported come from the document.
 */
#include "api/record_decoding.h"

#include <limits>

#include "api/json_body.h"
#include "base/error.h"
#include "base/json_depth.h"
#include "base/quote.h"
#include "base/utf8.h"

namespace vorl::api::decoding {
namespace {

using Kind = base::JsonTape::Kind;

/// Whether a member name written as `raw` (between its quotes) is its own lower-case form: plain
/// ASCII without capitals or escapes. Such a name matches a key only exactly.
bool plainLowerCase(std::string_view raw) {
  for (const char c : raw) {
    if ((c >= 'A' && c <= 'Z') || c == '\\' || static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

// A list's elements share the list's Where, so the path has no index: a bad name in any label
// gives "labels.name".
std::string Where::path() const {
  if (parent == nullptr) return {};
  std::string above = parent->path();
  return above.empty() ? std::string(key) : above + "." + std::string(key);
}

bool Value::isNull() const { return tape_ != nullptr ? tapeKind() == Kind::Null : node_->is_null(); }
bool Value::isString() const { return tape_ != nullptr ? tapeKind() == Kind::String : node_->is_string(); }
bool Value::isBoolean() const {
  return tape_ != nullptr ? tapeKind() == Kind::True || tapeKind() == Kind::False : node_->is_boolean();
}
bool Value::isNumber() const {
  return tape_ != nullptr ? tapeKind() == Kind::Unsigned || tapeKind() == Kind::Negative || tapeKind() == Kind::Float
                          : node_->is_number();
}
bool Value::isObject() const { return tape_ != nullptr ? tapeKind() == Kind::Object : node_->is_object(); }
bool Value::isArray() const { return tape_ != nullptr ? tapeKind() == Kind::Array : node_->is_array(); }
bool Value::isUnsigned() const { return tape_ != nullptr ? tapeKind() == Kind::Unsigned : node_->is_number_unsigned(); }
bool Value::isInteger() const {
  return tape_ != nullptr ? tapeKind() == Kind::Unsigned || tapeKind() == Kind::Negative : node_->is_number_integer();
}

std::string Value::kind() const {
  if (isString()) return "string";
  if (isBoolean()) return "boolean";
  if (isNumber()) return "number";
  if (isObject()) return "object";
  if (isArray()) return "array";
  return "null";
}

// Callers check isString() first: for other kinds the library's get_ref() throws its own exception
// type, which decodeValue() does not catch.
std::string Value::string() const {
  return tape_ != nullptr ? tape_->string(at_) : node_->get_ref<const std::string&>();
}

bool Value::boolean() const { return tape_ != nullptr ? tapeKind() == Kind::True : node_->get<bool>(); }

std::uint64_t Value::unsignedValue() const {
  if (tape_ == nullptr) return node_->get<std::uint64_t>();
  const std::string_view digits = tape_->raw(at_);
  std::uint64_t n = 0;
  for (const char c : digits) n = n * 10 + static_cast<std::uint64_t>(c - '0');  // checked to fit when indexed
  return n;
}

std::int64_t Value::integer() const {
  if (tape_ == nullptr) return node_->get<std::int64_t>();
  // A value above the signed maximum would turn negative here, so decodeValue() tests isUnsigned()
  // and the range before it comes to integer().
  if (tapeKind() == Kind::Unsigned) return static_cast<std::int64_t>(unsignedValue());
  const std::string_view digits = tape_->raw(at_).substr(1);
  // Accumulated downwards: the most negative value has no positive counterpart.
  std::int64_t n = 0;
  // "-128" arrives here as "128" and runs through -1 and -12 to -128.
  for (const char c : digits) n = n * 10 - (c - '0');
  return n;
}

std::string Value::text() const { return tape_ != nullptr ? std::string(tape_->raw(at_)) : node_->dump(); }

std::optional<Value> Value::member(std::string_view key) const {
  if (tape_ == nullptr) {
    if (const auto it = node_->find(key); it != node_->end()) return Value(*it);
    // The library's object keeps its names sorted, so the first match is also the first in byte
    // order.
    for (auto it = node_->begin(); it != node_->end(); ++it) {
      if (base::toLowerUnicode(it.key()) == key) return Value(it.value());
    }
    return std::nullopt;
  }
  // As the document holds an object: a repeated name keeps its last value, and names are
  // visited in byte order when letter case is ignored.
  std::optional<std::uint32_t> exact;
  tape_->forEachMember(at_, [&](std::uint32_t name, std::uint32_t value) {
    // Overwriting on each match is what makes the last of repeated names win.
    if (tape_->stringEquals(name, key)) exact = value;
  });
  if (exact) return Value(*tape_, *exact);
  std::optional<std::string> bestName;
  std::uint32_t best = 0;
  tape_->forEachMember(at_, [&](std::uint32_t name, std::uint32_t value) {
    const std::string_view raw = tape_->raw(name);
    // The exact pass found nothing, so a plain lower-case name cannot match and needs no decoding.
    // The substr() cuts off the quotes.
    if (plainLowerCase(raw.substr(1, raw.size() - 2))) return;
    std::string decoded = tape_->string(name);
    // Among matching names just a greater one is turned away: of "Name" and "NAME" the latter wins
    // as it sorts first, while an equal name replaces the value so that the last one counts.
    if (base::toLowerUnicode(decoded) != key || (bestName && decoded > *bestName)) return;
    bestName = std::move(decoded);
    best = value;
  });
  if (bestName) return Value(*tape_, best);
  return std::nullopt;
}

std::size_t Value::size() const { return tape_ != nullptr ? tape_->size(at_) : node_->size(); }

void fail(const Where& where, const std::string& reason) {
  const std::string path = where.path();
  if (path.empty()) throw base::Error(reason);
  throw base::Error("member " + base::quote(path) + " of " + std::string(where.record) + ": " + reason);
}

void mismatch(const Where& where, const Value& value, std::string_view want) {
  fail(where, "cannot decode " + value.kind() + " into " + std::string(want));
}

void decodeValue(const Value& value, std::string& out, const Where& where) {
  if (!value.isString()) mismatch(where, value, "string");
  out = value.string();
}

void decodeValue(const Value& value, bool& out, const Where& where) {
  if (!value.isBoolean()) mismatch(where, value, "boolean");
  out = value.boolean();
}

void decodeValue(const Value& value, int64_t& out, const Where& where) {
  if (value.isUnsigned()) {
    const auto n = value.unsignedValue();
    // 9223372036854775807 still fits; 9223372036854775808 is refused instead of wrapping to a
    // negative number.
    if (n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      fail(where, "cannot decode number " + value.text() + " into integer");
    }
    out = static_cast<int64_t>(n);
  } else if (value.isInteger()) {
    out = value.integer();
  } else if (value.isNumber()) {
    // Floating-point numbers are refused even when whole, such as 1.0.
    fail(where, "cannot decode number " + value.text() + " into integer");
  } else {
    mismatch(where, value, "integer");
  }
}

void decodeValue(const Value& value, base::Timestamp& out, const Where& where) {
  if (!value.isString()) mismatch(where, value, "time");
  try {
    out = base::parseRFC3339(value.string());
  } catch (const base::Error& e) {
    // The parser's message is thrown again with the member's path in front.
    fail(where, e.what());
  }
}

json parseDocument(std::string_view body) {
  // The JSON library reads any depth: levels are counted as they open, so that the first fault
  // in the text is the one reported, as by the index.
  const json::parser_callback_t limit = [](int depth, json::parse_event_t event, json&) {
    const bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    // The depth counts the levels already open, 0 at the outermost, so a limit of 3 would let
    // three levels open and throw at the fourth.
    if (opens && static_cast<std::size_t>(depth) >= base::kMaxJsonDepth) throw base::JsonTooDeep();
    return true;
  };
  try {
    return json::parse(body, limit);
  } catch (const json::exception& e) {
    // Only the library's exceptions are reworded; JsonTooDeep from the callback passes through as
    // itself.
    throw base::Error(jsonErrorMessage(e));
  }
}

}  // namespace vorl::api::decoding
