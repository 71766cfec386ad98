/*
 * Builds page addresses and hands them to an external opener. openListPage gets its address from
 * listPageURL and passes it to showInBrowser, which prints it if openInBrowser reports that no
 * opener succeeded. webAddressOr filters an address before it is used that way.
 */
#include "cli/browser/browser.h"

#include <cstdlib>
#include <vector>

#include "base/error.h"
#include "base/process.h"
#include "base/url.h"
#include "base/utf8.h"

namespace vorl::cli {

bool openInBrowser(const std::string& url) {
  std::vector<std::vector<std::string>> openers;
  if (const char* browser = std::getenv("BROWSER")) {
    // Splitting happens here because the words go straight into argv; an unset or blank BROWSER
    // leaves xdg-open as the only candidate.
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

void showInBrowser(Context& ctx, const std::string& url) {
  if (!openInBrowser(url)) ctx.out() << url << "\n";
}

bool wantsWeb(const Context&, bool web) { return web; }

std::string webAddressOr(std::string_view address, std::string fallback) {
  // The unsigned type matters: as negative chars, bytes from 0x80 up would compare below the space
  // and be refused.
  for (unsigned char c : address) {
    if (c <= ' ' || c == 0x7f) return fallback;  // one word, nothing a terminal or shell acts on
  }
  try {
    const base::Url url = base::parseUrl(address);
    const bool web = base::equalFoldAscii(url.scheme, "https") || base::equalFoldAscii(url.scheme, "http");
    if (web && !url.host.empty() && url.opaque.empty()) return std::string(address);
  } catch (const base::Error&) {
    // not an address at all
  }
  return fallback;
}

std::string listPageURL(Context& ctx, std::string_view page, std::string_view state) {
  std::string url = ctx.pageURL({page});
  // "closed" adds "?state=closed"; an empty state or "open" leaves the address bare.
  if (!state.empty() && state != "open") url += "?state=" + base::queryEscape(state);
  return url;
}

void openListPage(Context& ctx, std::string_view page, std::string_view state) {
  showInBrowser(ctx, listPageURL(ctx, page, state));
}

}  // namespace vorl::cli
