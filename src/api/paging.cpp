#include "api/paging.h"

#include <algorithm>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "api/search.h"
#include "base/error.h"
#include "base/json_indent.h"

namespace vorl::api {

namespace {

/// The pages of a listing merged: `items` finds a page's items (nothing: that page's answer is
/// returned as it is), `wrap` puts the merged items where the first page had them.
template <typename Items, typename Wrap>
HttpResponse mergePages(Client& client, const PageRequest& pageRequest, int64_t limit, int64_t pageSize, Items items,
                        Wrap wrap) {
  const int64_t perPage = std::min(limit, pageSize);
  // Ordered: the items keep their keys in the order the server wrote them.
  nlohmann::ordered_json merged = nlohmann::ordered_json::array();
  nlohmann::ordered_json firstDocument;
  HttpResponse first;
  for (int64_t page = 1; static_cast<int64_t>(merged.size()) < limit; ++page) {
    HttpResponse response = client.Send(pageRequest(page, perPage));
    if (response.status >= 400 || response.bodyError) return response;
    auto document = nlohmann::ordered_json::parse(response.body, nullptr, false);
    nlohmann::ordered_json* found = items(document, page);
    if (found == nullptr) return response;
    const auto received = static_cast<int64_t>(found->size());
    for (auto& item : *found) {
      if (static_cast<int64_t>(merged.size()) < limit) merged.push_back(std::move(item));
    }
    const int64_t total = totalCount(response);
    const bool last = received < perPage || (total >= 0 && page * perPage >= total);
    if (page == 1) {
      first = std::move(response);
      firstDocument = std::move(document);
    }
    if (last) break;
  }
  first.body = wrap(firstDocument, std::move(merged)).dump();
  return first;
}

}  // namespace

HttpResponse fetchPages(Client& client, const PageRequest& pageRequest, int64_t limit, int64_t pageSize) {
  const auto items = [](nlohmann::ordered_json& document, int64_t page) -> nlohmann::ordered_json* {
    if (document.is_null()) document = nlohmann::ordered_json::array();  // how Gitea answers an empty page
    if (!document.is_array()) {
      throw base::Error("unmarshaling response: page " + std::to_string(page) + " of the listing is not a JSON array");
    }
    return &document;
  };
  const auto wrap = [](nlohmann::ordered_json&, nlohmann::ordered_json merged) { return merged; };
  return mergePages(client, pageRequest, limit, pageSize, items, wrap);
}

HttpResponse fetchEnvelopePages(Client& client, const PageRequest& pageRequest, int64_t limit, const std::string& member,
                                int64_t pageSize) {
  const auto items = [&member](nlohmann::ordered_json& document, int64_t) -> nlohmann::ordered_json* {
    if (!document.is_object()) return nullptr;
    const auto it = document.find(member);
    if (it == document.end()) return nullptr;
    if (it->is_null()) *it = nlohmann::ordered_json::array();
    return it->is_array() ? &*it : nullptr;
  };
  const auto wrap = [&member](nlohmann::ordered_json& first, nlohmann::ordered_json merged) {
    first[member] = std::move(merged);
    return first;
  };
  return mergePages(client, pageRequest, limit, pageSize, items, wrap);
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
