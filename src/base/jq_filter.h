#pragma once
// A jq expression applied to one JSON document, through jq's own library.
#include <string>

namespace vorl::base {

/// The results of `expression` on `json`, each on its own line: strings as their raw text,
/// other values as compact JSON. Throws base::Error "invalid --jq expression: <jq's message>"
/// when it does not compile, JsonTooDeep (base/json_depth.h) for `json` nested too deeply and
/// "--jq: <message>" when it fails while running; nothing is returned then, so a failed
/// filter prints nothing.
std::string jqFilter(const std::string& expression, const std::string& json);

}  // namespace vorl::base
