#pragma once
// Facts recorded into the executable at build time.
#include <string_view>

namespace vorl::base {
/// Version text from `git describe` or the project version; may be empty.
std::string_view buildVersion();
/// The gzip-compressed manual page; empty when the build carries none.
std::string_view embeddedManPage();
}  // namespace vorl::base
