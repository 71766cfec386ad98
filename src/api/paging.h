#pragma once
// Answers of several requests merged into one: the pages of a listing, or one request per item.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"

namespace vorl::api {

/// The items of a listing's pages merged into one JSON array, each item as the server wrote it.
class MergedItems {
 public:
  /// Appends the items of the JSON array `page`, at most as many as make `limit` in all; a
  /// `null` page counts as empty when `nullIsEmpty`. The number of items the page had, or
  /// nothing when it is not an array.
  std::optional<std::size_t> add(std::string_view page, std::size_t limit = SIZE_MAX, bool nullIsEmpty = false);
  /// The items appended so far.
  std::size_t count() const { return count_; }
  /// The array's text.
  std::string text() &&;

 private:
  std::string text_ = "[";
  std::size_t count_ = 0;
};

/// The request of page `page` (from 1) of a listing with `perPage` items a page.
using PageRequest = std::function<Request(int64_t page, int64_t perPage)>;

/// Up to `limit` items of a listing, read page by page (at most `pageSize` a page) until the
/// limit, a short or empty page, or the server's total count: one answer, the first page's,
/// whose body is the items as the server wrote them, merged into one array. An answer with an
/// error status is returned as it is.
HttpResponse fetchPages(Client& client, const PageRequest& pageRequest, int64_t limit, int64_t pageSize = 50);

/// Sends `requests` in turn: one answer, the last one's, whose body is their answers as the
/// server wrote them, as one array. The first answer with an error status is returned as it is
/// (the requests after it are not sent).
HttpResponse sendEach(Client& client, const std::vector<Request>& requests);

}  // namespace vorl::api
