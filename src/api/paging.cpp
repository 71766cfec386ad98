#include "api/paging.h"

#include <algorithm>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "api/search.h"
#include "base/error.h"
#include "base/json_indent.h"

namespace vorl::api {

HttpResponse fetchPages(Client& client, const PageRequest& pageRequest, int64_t limit, int64_t pageSize) {
  const int64_t perPage = std::min(limit, pageSize);
  // Ordered: the items keep their keys in the order the server wrote them.
  nlohmann::ordered_json merged = nlohmann::ordered_json::array();
  HttpResponse first;
  for (int64_t page = 1; static_cast<int64_t>(merged.size()) < limit; ++page) {
    HttpResponse response = client.Send(pageRequest(page, perPage));
    if (response.status >= 400 || response.bodyError) return response;
    auto items = nlohmann::ordered_json::parse(response.body, nullptr, false);
    if (items.is_null()) items = nlohmann::ordered_json::array();  // how Gitea answers an empty page
    if (!items.is_array()) {
      throw base::Error("unmarshaling response: page " + std::to_string(page) + " of the listing is not a JSON array");
    }
    for (auto& item : items) {
      if (static_cast<int64_t>(merged.size()) < limit) merged.push_back(std::move(item));
    }
    const int64_t total = totalCount(response);
    const bool last = static_cast<int64_t>(items.size()) < perPage || (total >= 0 && page * perPage >= total);
    if (page == 1) first = std::move(response);
    if (last) break;
  }
  first.body = merged.dump();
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
