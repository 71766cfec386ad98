#pragma once
// Opening a web page in the user's browser.
#include <string>

namespace vorl::cli {

/// Runs BROWSER (split into words, no shell), else xdg-open, with `url` as its last argument,
/// one argument vector element; false when none of them starts and succeeds.
bool openInBrowser(const std::string& url);

}  // namespace vorl::cli
