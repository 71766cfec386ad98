#pragma once
// Opening a web page in the user's browser: the pages of the repository, its lists and records.
#include <initializer_list>
#include <string>
#include <string_view>

#include "cli/core/context.h"

namespace vorl::cli {

/// Runs BROWSER (split into words, no shell), else xdg-open, with `url` as its last argument,
/// one argument vector element; false when none of them starts and succeeds.
bool openInBrowser(const std::string& url);

/// Opens `url` in the browser; when none can run, prints it on standard output instead.
void showInBrowser(Context& ctx, const std::string& url);

/// Whether --web applies; refuses it beside --json, which asks for the answer instead.
bool wantsWeb(const Context& ctx, bool web);

/// `address` (a record's html_url) when it is an absolute http or https address of a host,
/// else `fallback`: what a server sends never makes the browser open a file or run a script.
std::string webAddressOr(std::string_view address, std::string fallback);

/// The address of a list page of the repository ("issues", "pulls") filtered to `state`; the
/// page's own default (open) needs no filter.
std::string listPageURL(Context& ctx, std::string_view page, std::string_view state);

/// Reads the record `request` names and opens its page: the address the server gives it, else
/// the repository's page below `fallback`.
template <typename Record>
void openRecordPage(Context& ctx, const api::Request& request, std::initializer_list<std::string_view> fallback) {
  const auto record = api::fetch<Record>(ctx.client(), request);
  showInBrowser(ctx, webAddressOr(record.HTMLURL, ctx.pageURL(fallback)));
}

/// Opens the repository's list page `page` filtered to `state` (see listPageURL).
void openListPage(Context& ctx, std::string_view page, std::string_view state);

}  // namespace vorl::cli
