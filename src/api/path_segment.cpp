/*
 * Escapes a value for use as one path segment, after throwing for the three values that escaping
 * cannot help.
 */
#include "api/path_segment.h"

#include "base/error.h"
#include "base/quote.h"
#include "base/url.h"

namespace vorl::api {

std::string segment(std::string_view what, std::string_view value) {
  if (value.empty() || value == "." || value == "..") {
    throw base::Error("invalid " + std::string(what) + " " + base::quote(value));
  }
  return base::pathEscape(value);
}

}  // namespace vorl::api
