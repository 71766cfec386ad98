/*
 * Turns key=value arguments into request data: splitField separates key and text, typedFieldValue
 * gives a text its JSON type, and the typed pairs suit either fieldQuery, which keeps repeated
 * keys, or fieldObject, which does not.
 */
#include "cli/api/fields.h"

#include "base/error.h"
#include "base/integer.h"
#include "base/quote.h"

namespace vorl::cli {

std::pair<std::string, std::string> splitField(const std::string& arg) {
  const auto eq = arg.find('=');
  if (eq == std::string::npos || eq == 0) {
    throw base::Error("invalid field " + base::quote(arg) + ": want key=value");
  }
  return {arg.substr(0, eq), arg.substr(eq + 1)};
}

nlohmann::json typedFieldValue(const std::string& text, const SourceReader& read) {
  if (text == "true") return true;
  if (text == "false") return false;
  if (text == "null") return nullptr;
  // What the reader returns stays a string, even when it reads 12 or true.
  if (text.starts_with("@")) return read(text.substr(1));
  const base::ParsedInteger number = base::parseDecimal(text);
  // "+5" and "007" stay text: they are not what a JSON number would print.
  const bool plain = !text.empty() && text[0] != '+' && !(text.size() > 1 && text[0] == '0') &&
                     !(text.starts_with("-0"));
  // "0" passes the plain test; "-0" and "-05" fail it and stay text, as does whatever parseDecimal
  // reports an error for.
  if (number.error == base::IntegerError::None && plain) return number.value;
  return text;
}

std::vector<std::pair<std::string, std::string>> fieldQuery(
    const std::vector<std::pair<std::string, nlohmann::json>>& fields) {
  std::vector<std::pair<std::string, std::string>> query;
  for (const auto& [key, value] : fields) {
    // dump() would put quotes around a string, so strings are taken raw.
    query.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
  }
  return query;
}

nlohmann::json fieldObject(const std::vector<std::pair<std::string, nlohmann::json>>& fields) {
  // Starts as an object so that an empty list gives {} and not null.
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : fields) object[key] = value;
  return object;
}

}  // namespace vorl::cli
