#pragma once
// Decoding of the server's JSON into records, shared by every file that declares records: each
// record names its members in a describe() overload and its own name in a recordName()
// overload (both found by argument-dependent lookup), and the templates here do the rest —
// members matched ignoring letter case, unknown members ignored, null leaving a field empty,
// a member of the wrong type reported with its dotted path.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/types.h"
#include "base/timefmt.h"

namespace vorl::api::decoding {

using nlohmann::json;

/// Where a value sits in the document: the outermost record and the dotted member path from it.
struct Where {
  std::string_view record;
  std::string path;
};

[[noreturn]] void fail(const Where& where, const std::string& reason);
[[noreturn]] void mismatch(const Where& where, const json& value, std::string_view want);

/// Reads the members of one JSON object into the fields of a record.
class Members {
 public:
  Members(const json& object, const Where& where) : object_(object), where_(where) {}

  /// Decodes the member named `key` into `field`; a missing or null member leaves it untouched.
  template <typename T>
  void operator()(std::string_view key, T& field) const;

 private:
  /// The member named exactly `key`, else one whose lower-cased name is `key`.
  const json* find(std::string_view key) const;

  const json& object_;
  const Where& where_;
};

void decodeValue(const json& value, std::string& out, const Where& where);
void decodeValue(const json& value, bool& out, const Where& where);
void decodeValue(const json& value, int64_t& out, const Where& where);
void decodeValue(const json& value, base::Timestamp& out, const Where& where);
template <typename T>
void decodeValue(const json& value, std::optional<T>& out, const Where& where);
template <typename T>
void decodeValue(const json& value, std::vector<T>& out, const Where& where);
template <typename T>
void decodeValue(const json& value, T& out, const Where& where);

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
void decodeValue(const json& value, std::optional<T>& out, const Where& where) {
  out.emplace();
  decodeValue(value, *out, where);
}

template <typename T>
void decodeValue(const json& value, std::vector<T>& out, const Where& where) {
  if (!value.is_array()) mismatch(where, value, "list of " + std::string(nameOf<T>()));
  out.clear();
  out.reserve(value.size());
  for (const json& element : value) {
    out.emplace_back();
    if (!element.is_null()) decodeValue(element, out.back(), where);
  }
}

/// Any record: an object whose members are read by the record's describe().
template <typename T>
void decodeValue(const json& value, T& out, const Where& where) {
  if (!value.is_object()) mismatch(where, value, nameOf<T>());
  describe(Members(value, where), out);
}

template <typename T>
void Members::operator()(std::string_view key, T& field) const {
  const json* value = find(key);
  if (value == nullptr || value->is_null()) return;
  const Where inner{where_.record, where_.path.empty() ? std::string(key) : where_.path + "." + std::string(key)};
  decodeValue(*value, field, inner);
}

/// The whole document parsed; throws Error with the JSON library's message when it is not JSON.
json parseDocument(std::string_view body);

template <typename T>
struct ListElement {
  using type = T;
};
template <typename T>
struct ListElement<std::vector<T>> {
  using type = T;
};

}  // namespace vorl::api::decoding

namespace vorl::api {

template <typename T>
T decodeJSON(std::string_view body) {
  using namespace decoding;
  const json document = parseDocument(body);
  T out{};
  if (!document.is_null()) decodeValue(document, out, Where{nameOf<typename ListElement<T>::type>(), ""});
  return out;
}

}  // namespace vorl::api

/// Instantiates decodeJSON for a record and for a list of it (in the record's own file).
#define VORL_DECODABLE(T)                                  \
  template T decodeJSON<T>(std::string_view);              \
  template std::vector<T> decodeJSON<std::vector<T>>(std::string_view);
