#include "api/paging.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "api/search.h"
#include "base/error.h"
#include "base/json_indent.h"

namespace vorl::api {
namespace {

/// Where a page's items are: the document itself (an array; `null` is how Gitea answers an
/// empty page), or its array `member`. Nothing: the page is not a listing's.
nlohmann::ordered_json* pageItems(nlohmann::ordered_json& document, const std::string& member) {
  if (member.empty()) {
    if (document.is_null()) document = nlohmann::ordered_json::array();
    return document.is_array() ? &document : nullptr;
  }
  if (!document.is_object()) return nullptr;
  const auto it = document.find(member);
  if (it == document.end()) return nullptr;
  if (it->is_null()) *it = nlohmann::ordered_json::array();
  return it->is_array() ? &*it : nullptr;
}

}  // namespace

HttpResponse readPages(const PageSender& send, int64_t limit, int64_t perPage, const PageObserver& observe,
                       std::string_view step, const std::string& member) {
  // Ordered: the items keep their keys in the order the server wrote them.
  nlohmann::ordered_json merged = nlohmann::ordered_json::array();
  nlohmann::ordered_json firstDocument;
  HttpResponse first;
  for (int64_t page = 1; static_cast<int64_t>(merged.size()) < limit; ++page) {
    HttpResponse response = send(page);
    if (response.status >= 400 || response.bodyError) return response;
    if (observe) observe(response);
    auto document = nlohmann::ordered_json::parse(response.body, nullptr, false);
    nlohmann::ordered_json* items = pageItems(document, member);
    if (items == nullptr) {
      // An envelope without its array is left to the caller's decoder to word.
      if (!member.empty()) return response;
      throw base::Error(std::string(step) + ": page " + std::to_string(page) + " of the listing is not a JSON array");
    }
    const auto onPage = static_cast<int64_t>(items->size());
    for (auto& item : *items) {
      if (static_cast<int64_t>(merged.size()) < limit) merged.push_back(std::move(item));
    }
    const int64_t total = totalCount(response);
    const bool last = onPage == 0 || (perPage > 0 && onPage < perPage) ||
                      (total >= 0 && static_cast<int64_t>(merged.size()) >= total);
    if (page == 1) {
      first = std::move(response);
      firstDocument = std::move(document);
    }
    if (last) break;
  }
  if (member.empty()) {
    first.body = merged.dump();
  } else {
    firstDocument[member] = std::move(merged);
    first.body = firstDocument.dump();
  }
  return first;
}

std::vector<HttpResponse> readPagesAtOnce(Client& client, const PageRequest& pageRequest, int64_t from, int64_t to,
                                          int64_t perPage) {
  const auto count = static_cast<std::size_t>(std::max<int64_t>(0, to - from + 1));
  std::vector<HttpResponse> answers(count);
  std::vector<std::exception_ptr> failures(count);
  {
    std::vector<std::jthread> tasks;
    for (std::size_t i = 0; i < count; ++i) {
      // Each task writes only its own slot.
      tasks.emplace_back([&, i] {
        try {
          answers[i] = client.Send(pageRequest(from + static_cast<int64_t>(i), perPage));
        } catch (...) {
          failures[i] = std::current_exception();
        }
      });
    }
  }  // joined here
  for (const auto& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  return answers;
}

HttpResponse fetchPages(Client& client, const PageRequest& pageRequest, int64_t limit, int64_t pageSize) {
  const int64_t perPage = std::min(limit, pageSize);
  return readPages([&](int64_t page) { return client.Send(pageRequest(page, perPage)); }, limit, perPage);
}

HttpResponse fetchEnvelopePages(Client& client, const PageRequest& pageRequest, int64_t limit, const std::string& member,
                                int64_t pageSize) {
  const int64_t perPage = std::min(limit, pageSize);
  return readPages([&](int64_t page) { return client.Send(pageRequest(page, perPage)); }, limit, perPage, {},
                   "unmarshaling response", member);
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
