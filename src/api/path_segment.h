#pragma once
// The one way a value from outside (typed, from a remote's address or from an answer) becomes
// part of a request path.
#include <string>
#include <string_view>

namespace vorl::api {

/// `value` escaped as one path segment. A value that cannot stay one is refused before
/// anything is sent: empty, "." or ".." would drop or climb a level ("releases/tags/.."
/// is "releases/"), so the request would reach another endpoint. `what` names the value in
/// the error: `invalid tag ".."`.
std::string segment(std::string_view what, std::string_view value);

}  // namespace vorl::api
