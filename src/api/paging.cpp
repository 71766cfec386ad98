#include "api/paging.h"

#include <algorithm>
#include <string>
#include <utility>

#include "api/search.h"
#include "base/error.h"
#include "base/json_indent.h"
#include "base/json_tape.h"

namespace vorl::api {

std::optional<std::size_t> MergedItems::add(std::string_view page, std::size_t limit, bool nullIsEmpty) {
  if (text_.size() == 1) text_.reserve(page.size() + 2);
  return base::forEachArrayItem(page, nullIsEmpty, [&](std::string_view item) {
    if (count_ >= limit) return;
    if (count_++ > 0) text_ += ',';
    text_ += item;
  });
}

std::string MergedItems::text() && {
  text_ += ']';
  return std::move(text_);
}

HttpResponse fetchPages(Client& client, const PageRequest& pageRequest, int64_t limit, int64_t pageSize) {
  const int64_t perPage = std::min(limit, pageSize);
  MergedItems merged;
  HttpResponse first;
  for (int64_t page = 1; static_cast<int64_t>(merged.count()) < limit; ++page) {
    HttpResponse response = client.Send(pageRequest(page, perPage));
    if (response.status >= 400 || response.bodyError) return response;
    // Gitea answers an empty page with null.
    const std::optional<std::size_t> items = merged.add(response.body, static_cast<std::size_t>(limit), true);
    if (!items) {
      throw base::Error("unmarshaling response: page " + std::to_string(page) + " of the listing is not a JSON array");
    }
    const int64_t total = totalCount(response);
    const bool last = static_cast<int64_t>(*items) < perPage || (total >= 0 && page * perPage >= total);
    if (page == 1) first = std::move(response);
    if (last) break;
  }
  first.body = std::move(merged).text();
  return first;
}

HttpResponse sendEach(Client& client, const std::vector<Request>& requests) {
  std::vector<std::string> answers;
  HttpResponse last;
  for (const auto& request : requests) {
    last = client.Send(request);
    if (last.status >= 400 || last.bodyError) return last;
    answers.push_back(last.body);
  }
  last.body = base::jsonArrayOf(answers);
  return last;
}

}  // namespace vorl::api
