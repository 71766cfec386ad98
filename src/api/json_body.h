#pragma once
// JSON text as the program writes it in request bodies.
#include <nlohmann/json.hpp>
#include <string>

namespace vorl::api {

/// Compact JSON with object members in ascending byte order and "<", ">", "&", U+2028 and
/// U+2029 inside strings written as \u escapes; throws Error when a string is not valid UTF-8.
std::string encodeJSONBody(const nlohmann::json& body);

/// The JSON library's message for `e` without its "[json.exception...]" tag.
std::string jsonErrorMessage(const nlohmann::json::exception& e);

}  // namespace vorl::api
