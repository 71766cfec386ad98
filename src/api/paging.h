#pragma once
// Answers of several requests merged into one: the pages of a listing, or one request per item.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api/client.h"

namespace vorl::api {

/// The request of page `page` (from 1) of a listing with `perPage` items a page.
using PageRequest = std::function<Request(int64_t page, int64_t perPage)>;

/// Up to `limit` items of a listing, read page by page (at most `pageSize` a page) until the
/// limit, a short or empty page, or the server's total count: one answer, the first page's,
/// whose body is the items as the server wrote them, merged into one array. An answer with an
/// error status is returned as it is.
HttpResponse fetchPages(Client& client, const PageRequest& pageRequest, int64_t limit, int64_t pageSize = 50);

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
