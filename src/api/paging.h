#pragma once
// Answers of several requests merged into one: the pages of a listing, or one request per item.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"

namespace vorl::api {

/// The request of page `page` (from 1) of a listing with `perPage` items a page.
using PageRequest = std::function<Request(int64_t page, int64_t perPage)>;

/// Sends the request of page `page` (from 1) of a listing with `perPage` items a page.
using PageSender = std::function<HttpResponse(int64_t page, int64_t perPage)>;
/// Sees each page's answer as it arrives (`vorl api --include` shows their headers).
using PageObserver = std::function<void(const HttpResponse&)>;

/// Takes a listing's items one by one as their pages arrive, instead of merging them: `item`
/// for each item as the server wrote it, `pageEnd` after each page's items.
struct ItemSink {
  std::function<void(std::string_view item)> item;
  std::function<void()> pageEnd;
};

/// The one pager, in turn: up to `limit` items, pages 1, 2, ... sent with `send` until the
/// limit, an empty page, a page shorter than `perPage` (0: the page size is unknown) or the
/// server's total count. A server caps its pages (Forgejo at 50 items): when the first page
/// holds fewer than `perPage` items while the total says more exist, the pages after it are
/// asked at the size the server used. The total is the X-Total-Count header or, for an
/// envelope without it, the envelope's "total_count". One answer, the first page's, whose body is the items as the server
/// wrote them merged into one array; an answer with an error status is returned as it is. A
/// page that is no array throws "<step>: page N of the listing is not a JSON array" (a `null`
/// page, as Gitea answers an empty list, is empty). With `member`, the pages are objects holding
/// the items in that array (an envelope {"ok": true, "data": [...]}): the merged answer is the
/// first page's object with every item there, and a page without the array is returned as it is.
/// With `sink`, the items go there as each page arrives, and the answer's body is left empty.
HttpResponse readPages(const PageSender& send, int64_t limit, int64_t perPage, const PageObserver& observe = {},
                       std::string_view step = "unmarshaling response", const std::string& member = "",
                       const ItemSink& sink = {});

/// The one pager, in parallel: pages `from` to `to` of a listing at once, each on a thread of
/// its own; their answers in page order (errors included, for the caller to decode).
std::vector<HttpResponse> readPagesAtOnce(Client& client, const PageRequest& pageRequest, int64_t from, int64_t to,
                                          int64_t perPage);

/// Up to `limit` items of a listing, read page by page (at most `pageSize` a page) until the
/// limit, a short or empty page, or the server's total count: one answer, the first page's,
/// whose body is the items as the server wrote them, merged into one array. An answer with an
/// error status is returned as it is. A `limit` below 1 sends the first page alone, for the
/// server to size.
HttpResponse fetchPages(Client& client, const PageRequest& pageRequest, int64_t limit, int64_t pageSize = 50);

/// The number of items of a listing's answer (its array, or the array `member` of its
/// envelope), or nothing when it holds none.
std::optional<std::size_t> itemCount(const HttpResponse& response, const std::string& member = "");

/// The server's total count of a listing: X-Total-Count, else an envelope's "total_count";
/// -1 when it names none.
int64_t listingTotal(const HttpResponse& response, const std::string& member = "");

/// No limit: every page.
inline constexpr int64_t kAllItems = std::numeric_limits<int64_t>::max();

/// As fetchPages for a listing whose pages are objects holding the items in the array `member`
/// (an envelope such as {"ok": true, "data": [...]}): the merged answer is the first page's
/// object with every item in `member`. A page without that array is returned as it is, for the
/// caller's decoder to word.
HttpResponse fetchEnvelopePages(Client& client, const PageRequest& pageRequest, int64_t limit, const std::string& member,
                                int64_t pageSize = 50);

/// Sends `requests` in turn: one answer, the last one's, whose body is their answers as the
/// server wrote them, as one array. The first answer with an error status is returned as it is
/// (the requests after it are not sent).
HttpResponse sendEach(Client& client, const std::vector<Request>& requests);

}  // namespace vorl::api
