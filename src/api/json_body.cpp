#include "api/json_body.h"

#include <string_view>

#include "base/error.h"

namespace vorl::api {

std::string jsonErrorMessage(const nlohmann::json::exception& e) {
  const std::string_view what = e.what();
  const std::size_t tagEnd = what.starts_with("[json.exception.") ? what.find("] ") : std::string_view::npos;
  return std::string(tagEnd == std::string_view::npos ? what : what.substr(tagEnd + 2));
}

std::string encodeJSONBody(const nlohmann::json& body) {
  std::string text;
  try {
    text = body.dump();
  } catch (const nlohmann::json::exception& e) {
    throw base::Error(jsonErrorMessage(e));
  }
  // These characters cannot occur outside strings in compact JSON, so the whole text can be
  // scanned; escaping them keeps bodies safe to embed in HTML and JavaScript.
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view rest = std::string_view(text).substr(i);
    if (rest[0] == '<') {
      out += "\\u003c";
    } else if (rest[0] == '>') {
      out += "\\u003e";
    } else if (rest[0] == '&') {
      out += "\\u0026";
    } else if (rest.starts_with("\xe2\x80\xa8") || rest.starts_with("\xe2\x80\xa9")) {
      out += rest[2] == '\xa8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += rest[0];
    }
  }
  return out;
}

}  // namespace vorl::api
