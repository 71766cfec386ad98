#pragma once
// The -f/-F fields of `vorl api`: "key=value" arguments that become a JSON object body (or,
// for GET, the query).
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace vorl::cli {

/// Reads the content named after "@": a file path, or "-" for standard input.
using SourceReader = std::function<std::string(const std::string& source)>;

/// "key=value" split at its first "="; throws for a missing "=" or an empty key.
std::pair<std::string, std::string> splitField(const std::string& arg);

/// The JSON value of a -F value: true, false and null as such, a decimal integer as a number,
/// "@source" as the content `read` gives, anything else as a string.
nlohmann::json typedFieldValue(const std::string& text, const SourceReader& read);

/// The fields as (key, text) in order, -f ones first; a typed value's text is its JSON form
/// unless it is a string.
std::vector<std::pair<std::string, std::string>> fieldQuery(const std::vector<std::pair<std::string, nlohmann::json>>& fields);

/// The fields as one JSON object; a later key replaces an earlier one.
nlohmann::json fieldObject(const std::vector<std::pair<std::string, nlohmann::json>>& fields);

}  // namespace vorl::cli
