#pragma once
// Decoding of the server's JSON into records, shared by every file that declares records: each
// record names its members in a describe() overload and its own name in a recordName()
// overload (both found by argument-dependent lookup), and the templates here do the rest —
// members matched ignoring letter case, unknown members ignored, null leaving a field empty,
// a member of the wrong type reported with its dotted path.
//
// An answer is read from an index of its text (base::JsonTape), decoding only the members
// that the records name. Anything that does not decode that way, invalid JSON included, is
// decoded again from the JSON library's document, whose errors are the ones reported: both
// ways read through the same Value, so they agree by construction.
#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/types.h"
#include "base/error.h"
#include "base/json_tape.h"
#include "base/timefmt.h"

namespace vorl::api::decoding {

using nlohmann::json;

/// Where a value sits in the document: the outermost record and the member names leading to
/// it, each level pointing at its parent (the dotted path is built only for an error).
struct Where {
  std::string_view record;
  const Where* parent = nullptr;
  std::string_view key;
  /// Members of the outermost records left unread (only their own level carries them).
  SkippedMembers skipped = {};

  /// "labels.name": the member names from the outermost record; empty for the record itself.
  std::string path() const;
};

/// One JSON value of the answer: an entry of the index of its text, or a node of the JSON
/// library's document.
class Value {
 public:
  explicit Value(const json& node) : node_(&node) {}
  Value(const base::JsonTape& tape, std::uint32_t at) : tape_(&tape), at_(at) {}

  bool isNull() const;
  bool isString() const;
  bool isBoolean() const;
  bool isNumber() const;
  bool isObject() const;
  bool isArray() const;
  /// A non-negative integer that fits 64 bits.
  bool isUnsigned() const;
  /// Any integer that fits 64 bits, signed or not.
  bool isInteger() const;
  /// "string", "number", ...: the value's kind as an error names it.
  std::string kind() const;

  std::string string() const;
  bool boolean() const;
  std::uint64_t unsignedValue() const;
  std::int64_t integer() const;
  /// The value as compact JSON text, for messages.
  std::string text() const;

  /// The member named exactly `key`, else the first (in byte order) whose lower-cased name is
  /// `key`; a name given twice counts once, with its last value.
  std::optional<Value> member(std::string_view key) const;
  /// The number of elements of an array.
  std::size_t size() const;
  /// Calls `f(element)` for each element of an array, in order.
  template <typename F>
  void forEachElement(F f) const {
    if (tape_ != nullptr) {
      tape_->forEachElement(at_, [&](std::uint32_t at) { f(Value(*tape_, at)); });
    } else {
      for (const json& element : *node_) f(Value(element));
    }
  }

 private:
  base::JsonTape::Kind tapeKind() const { return (*tape_)[at_].kind; }

  const json* node_ = nullptr;
  const base::JsonTape* tape_ = nullptr;
  std::uint32_t at_ = 0;
};

[[noreturn]] void fail(const Where& where, const std::string& reason);
[[noreturn]] void mismatch(const Where& where, const Value& value, std::string_view want);

/// Reads the members of one JSON object into the fields of a record.
class Members {
 public:
  Members(const Value& object, const Where& where) : object_(object), where_(where) {}

  /// Decodes the member named `key` into `field`; a missing or null member leaves it untouched.
  template <typename T>
  void operator()(std::string_view key, T& field) const;

 private:
  const Value& object_;
  const Where& where_;
};

void decodeValue(const Value& value, std::string& out, const Where& where);
void decodeValue(const Value& value, bool& out, const Where& where);
void decodeValue(const Value& value, int64_t& out, const Where& where);
void decodeValue(const Value& value, base::Timestamp& out, const Where& where);
template <typename T>
void decodeValue(const Value& value, std::optional<T>& out, const Where& where);
template <typename T>
void decodeValue(const Value& value, std::vector<T>& out, const Where& where);
template <typename T>
void decodeValue(const Value& value, T& out, const Where& where);

/// Names a record type for recordName() overloads (and brings this namespace into their lookup).
template <typename T>
struct Tag {};

/// The account and repository records, which records of other files carry.
void describe(const Members& m, User& r);
std::string_view recordName(Tag<User>);
void describe(const Members& m, Repo& r);
std::string_view recordName(Tag<Repo>);

template <typename T>
std::string_view nameOf() {
  return recordName(Tag<T>{});
}

template <typename T>
void decodeValue(const Value& value, std::optional<T>& out, const Where& where) {
  out.emplace();
  decodeValue(value, *out, where);
}

template <typename T>
void decodeValue(const Value& value, std::vector<T>& out, const Where& where) {
  if (!value.isArray()) mismatch(where, value, "list of " + std::string(nameOf<T>()));
  out.clear();
  out.reserve(value.size());
  value.forEachElement([&](const Value& element) {
    out.emplace_back();
    if (!element.isNull()) decodeValue(element, out.back(), where);
  });
}

/// Any record: an object whose members are read by the record's describe().
template <typename T>
void decodeValue(const Value& value, T& out, const Where& where) {
  if (!value.isObject()) mismatch(where, value, nameOf<T>());
  describe(Members(value, where), out);
}

template <typename T>
void Members::operator()(std::string_view key, T& field) const {
  if (std::find(where_.skipped.begin(), where_.skipped.end(), key) != where_.skipped.end()) return;
  const std::optional<Value> value = object_.member(key);
  if (!value || value->isNull()) return;
  decodeValue(*value, field, Where{where_.record, &where_, key});
}

/// The whole document parsed; throws Error with the JSON library's message when it is not JSON,
/// base::JsonTooDeep when it nests too deeply.
json parseDocument(std::string_view body);

template <typename T>
struct ListElement {
  using type = T;
};
template <typename T>
struct ListElement<std::vector<T>> {
  using type = T;
};

/// Decodes the document's value into `out` (left as it is for null).
template <typename T>
void decodeDocument(const Value& document, T& out, SkippedMembers skipped) {
  if (!document.isNull()) decodeValue(document, out, Where{nameOf<typename ListElement<T>::type>(), nullptr, {}, skipped});
}

}  // namespace vorl::api::decoding

namespace vorl::api {

template <typename T>
std::optional<T> decodeJSONIndexed(std::string_view body, SkippedMembers skipped) {
  using namespace decoding;
  const std::optional<base::JsonTape> tape = base::JsonTape::index(body);
  if (!tape) return std::nullopt;
  try {
    T out{};
    decodeDocument(Value(*tape, base::JsonTape::root()), out, skipped);
    return out;
  } catch (const base::Error&) {
    return std::nullopt;
  }
}

template <typename T>
T decodeJSONDocument(std::string_view body, SkippedMembers skipped) {
  using namespace decoding;
  const json document = parseDocument(body);
  T out{};
  decodeDocument(Value(document), out, skipped);
  return out;
}

template <typename T>
T decodeJSON(std::string_view body, SkippedMembers skipped) {
  if (std::optional<T> out = decodeJSONIndexed<T>(body, skipped)) return std::move(*out);
  return decodeJSONDocument<T>(body, skipped);
}

}  // namespace vorl::api

/// Instantiates decodeJSON and its two ways for a record alone (an envelope) or for a
/// record and a list of it (in the record's own file).
#define VORL_DECODABLE_ALONE(T)                                     \
  template T decodeJSON<T>(std::string_view, SkippedMembers);                       \
  template std::optional<T> decodeJSONIndexed<T>(std::string_view, SkippedMembers); \
  template T decodeJSONDocument<T>(std::string_view, SkippedMembers);
#define VORL_DECODABLE(T)    \
  VORL_DECODABLE_ALONE(T)    \
  VORL_DECODABLE_ALONE(std::vector<T>)
