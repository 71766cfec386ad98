/*
 * Holds the parts of declared commands that need no template: the --jq check, the call that reads
 * a listing, the wording of 404 errors and the entry of a command group. A listing runs in one of
 * two ways. With a page chosen by the user, that page alone is sent and pageNotice() says when the
 * rows differ from those asked for; otherwise the pages are fetched and merged up to the limit.
 * The functions returned here run later, so they own copies of what they need, apart from the
 * error stream.
 */
#include "cli/core/runner.h"

#include <algorithm>

namespace vorl::cli {

// Nothing is returned when the run may go on. A command that prints no JSON refuses --jq even
// beside --json, so that case comes before the look at `json`.
std::optional<std::string> jqRefusal(JsonRule rule, bool json, bool jq, const std::string& commandPath) {
  if (!jq) return std::nullopt;
  switch (rule) {
    case JsonRule::Always:
      return std::nullopt;
    case JsonRule::None:
      return "--jq filters JSON output: " + commandPath + " prints none";
    case JsonRule::ServerAnswer:
    case JsonRule::Undeclared:
      break;
  }
  if (json) return std::nullopt;
  return std::string("--jq filters JSON output: add --json (or use it with `vorl api`)");
}

namespace {

/// The page size behind a last page `page` of `count` items out of `total`, or 0 when no size fits.
int64_t lastPageSize(int64_t page, int64_t count, int64_t total) {
  // All pages before the last are full, so they share total - count items evenly. Page 3 with 25
  // of 125 items gives (125 - 25) / 2 = 50; with 126 in total the division leaves a remainder and
  // the answer is 0. The check for page < 2 also keeps the divisor above zero.
  if (page < 2 || total < count || (total - count) % (page - 1) != 0) return 0;
  return (total - count) / (page - 1);
}

}  // namespace

std::optional<std::string> pageNotice(int64_t page, int64_t limit, int64_t count, int64_t total,
                                      const std::string& link) {
  if (count <= 0 || count >= limit || total < 0) return std::nullopt;
  // Fewer items than asked: either the server cut the page to its own maximum and more follow
  // (its Link says so), or this is the last page, at the size the server used.
  const int64_t lastSize = lastPageSize(page, count, total);
  // Without a Link header the numbers decide. Page 2 with 50 items of 175 at limit 100 would need
  // a first page of 125, more than was asked for, so this page was cut and more follow.
  const bool more = !link.empty() ? link.find("rel=\"next\"") != std::string::npos
                                  : (page == 1 ? count < total : lastSize < count || lastSize > limit);
  const int64_t size = more ? count : (page == 1 ? limit : lastSize);
  int64_t before = 0;
  // At the size the user asked for, the rows are the expected ones and need no notice. The page
  // number comes from the user, so the product is checked for overflow. Page 2 with 25 of 75 items
  // at limit 100 has size 50, and the notice says 51–75.
  if (size == limit || size <= 0 || __builtin_mul_overflow(page - 1, size, &before)) return std::nullopt;
  std::string notice = "showing " + std::to_string(before + 1) + "\u2013" + std::to_string(before + count) + " of " +
                       std::to_string(total);
  if (more) notice += ": the server returns at most " + std::to_string(count) + " per page";
  return notice + "\n";
}

Call pagedCall(Context& ctx, api::Client& client, api::PageRequest pages, Paging paging) {
  if (paging.page) {
    // The user's own page: sent alone, and said when the server gave less than asked.
    const int64_t page = *paging.page;
    Call call{.request = pages(page, paging.limit), .client = &client};
    // The error stream is captured by reference, so the call must not outlive the context's
    // command.
    call.send = [request = call.request, paging, page, &err = ctx.err()](api::Client& c) {
      api::HttpResponse response = c.send(request);
      // A failed answer goes back untouched, for the caller to report; its body is not counted.
      if (response.status >= 400 || response.bodyError) return response;
      const auto count = static_cast<int64_t>(api::itemCount(response, paging.member).value_or(0));
      const int64_t total = api::listingTotal(response, paging.member);
      if (const auto notice = pageNotice(page, paging.limit, count, total, response.header("Link"))) err << *notice;
      return response;
    };
    return call;
  }
  // A limit of 30 asks for 30 items and one of 200 for 50, the default page size. A limit below 1
  // is handed to `pages` unchanged.
  const int64_t first = paging.limit < 1 ? paging.limit : std::min(paging.limit, paging.pageSize);
  // The members are initialised in order, so `request` is built before `pages` is moved into
  // `send`.
  return Call{.request = pages(1, first), .client = &client,
              .send = [pages = std::move(pages), paging](api::Client& c) {
                return paging.member.empty() ? api::fetchPages(c, pages, paging.limit, paging.pageSize)
                                             : api::fetchEnvelopePages(c, pages, paging.limit, paging.member,
                                                                       paging.pageSize);
              }};
}

namespace {

std::string repositoryName(Context& ctx) { return ctx.repo().fullName(); }

}  // namespace

NotFound argumentNotFound(std::string what) {
  return [what = std::move(what)](Context& ctx, const Args& args) {
    return args.empty() ? std::string() : what + args[0] + " not found in " + repositoryName(ctx);
  };
}

NotFound repositoryNotFound() {
  return [](Context& ctx, const Args&) { return "repository " + repositoryName(ctx) + " not found"; };
}

CommandEntry group(std::string parent, std::string use, std::string shortText, std::string longText) {
  return {std::move(parent), use,
          [use, shortText, longText](cmd::Command& at, const Session&) -> cmd::Command& {
            cmd::Command& added = at.addCommand(std::make_unique<cmd::Command>(use, shortText));
            added.longText = longText;
            return added;
          }};
}

}  // namespace vorl::cli
