#include "api/record_decoding.h"

#include <limits>

#include "api/json_body.h"
#include "base/error.h"
#include "base/quote.h"
#include "base/utf8.h"

namespace vorl::api::decoding {
namespace {

std::string kindOf(const json& value) {
  if (value.is_string()) return "string";
  if (value.is_boolean()) return "boolean";
  if (value.is_number()) return "number";
  if (value.is_object()) return "object";
  if (value.is_array()) return "array";
  return "null";
}

}  // namespace

void fail(const Where& where, const std::string& reason) {
  if (where.path.empty()) throw base::Error(reason);
  throw base::Error("member " + base::quote(where.path) + " of " + std::string(where.record) + ": " +
                    reason);
}

void mismatch(const Where& where, const json& value, std::string_view want) {
  fail(where, "cannot decode " + kindOf(value) + " into " + std::string(want));
}

const json* Members::find(std::string_view key) const {
  if (const auto it = object_.find(key); it != object_.end()) return &*it;
  for (auto it = object_.begin(); it != object_.end(); ++it) {
    if (base::toLowerUnicode(it.key()) == key) return &it.value();
  }
  return nullptr;
}

void decodeValue(const json& value, std::string& out, const Where& where) {
  if (!value.is_string()) mismatch(where, value, "string");
  out = value.get_ref<const std::string&>();
}

void decodeValue(const json& value, bool& out, const Where& where) {
  if (!value.is_boolean()) mismatch(where, value, "boolean");
  out = value.get<bool>();
}

void decodeValue(const json& value, int64_t& out, const Where& where) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<uint64_t>();
    if (n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      fail(where, "cannot decode number " + value.dump() + " into integer");
    }
    out = static_cast<int64_t>(n);
  } else if (value.is_number_integer()) {
    out = value.get<int64_t>();
  } else if (value.is_number()) {
    fail(where, "cannot decode number " + value.dump() + " into integer");
  } else {
    mismatch(where, value, "integer");
  }
}

void decodeValue(const json& value, base::Timestamp& out, const Where& where) {
  if (!value.is_string()) mismatch(where, value, "time");
  try {
    out = base::parseRFC3339(value.get_ref<const std::string&>());
  } catch (const base::Error& e) {
    fail(where, e.what());
  }
}

json parseDocument(std::string_view body) {
  try {
    return json::parse(body);
  } catch (const json::exception& e) {
    throw base::Error(jsonErrorMessage(e));
  }
}

}  // namespace vorl::api::decoding
