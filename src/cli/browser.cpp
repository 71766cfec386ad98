/*
 * Tries the openers in order, BROWSER's words before xdg-open, and stops at the first run that
 * succeeds. A BROWSER command that fails therefore still leads to xdg-open.
 */
#include "cli/browser.h"

#include <cstdlib>
#include <vector>

#include "base/process.h"
#include "base/utf8.h"

namespace vorl::cli {

bool openInBrowser(const std::string& url) {
  std::vector<std::vector<std::string>> openers;
  if (const char* browser = std::getenv("BROWSER")) {
    // "mybrowser --new-tab" becomes two arguments, with the address as the third; a blank value
    // adds no opener.
    if (auto words = base::splitFields(browser); !words.empty()) openers.push_back(std::move(words));
  }
  openers.push_back({"xdg-open"});
  for (auto& argv : openers) {
    base::ProcessSpec opener;
    argv.push_back(url);
    opener.argv = argv;
    opener.out = base::StreamMode::Discard;
    opener.err = base::StreamMode::Discard;
    if (base::runProcess(opener).ok()) return true;
  }
  return false;
}

}  // namespace vorl::cli
