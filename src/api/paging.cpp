#include "api/paging.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <exception>
#include <thread>
#include <string>
#include <utility>

#include "api/search.h"
#include "base/error.h"
#include "base/json_indent.h"
#include "base/json_tape.h"

namespace vorl::api {
namespace {

/// The items of a listing's pages merged into one JSON array, each item as the server wrote it.
class MergedItems {
 public:
  /// Appends the items of the JSON array `page` (`null` counts as empty), at most as many as
  /// make `limit` in all. The number of items the page had, or nothing when it is not an array.
  std::optional<std::size_t> add(std::string_view page, std::size_t limit) {
    if (text_.size() == 1) text_.reserve(page.size() + 2);
    return base::forEachArrayItem(page, true, [&](std::string_view item) {
      if (count_ >= limit) return;
      if (count_++ > 0) text_ += ',';
      text_ += item;
    });
  }
  /// The items appended so far.
  std::size_t count() const { return count_; }
  /// The array's text.
  std::string text() && {
    text_ += ']';
    return std::move(text_);
  }

 private:
  std::string text_ = "[";
  std::size_t count_ = 0;
};

/// Where a page's items are, as a span of its text: the page itself (an array; `null` is how
/// Gitea answers an empty page), or its member `member` (an array or null). Nothing: the page
/// is not a listing's.
std::optional<std::pair<std::size_t, std::size_t>> pageItems(std::string_view page, const std::string& member) {
  if (member.empty()) return std::pair<std::size_t, std::size_t>{0, page.size()};
  const std::optional<base::JsonTape> tape = base::JsonTape::index(page);
  if (!tape || (*tape)[base::JsonTape::root()].kind != base::JsonTape::Kind::Object) return std::nullopt;
  std::optional<std::pair<std::size_t, std::size_t>> found;
  // The last of repeated names, as the JSON library reads a document.
  tape->forEachMember(base::JsonTape::root(), [&](std::uint32_t name, std::uint32_t value) {
    if (!tape->stringEquals(name, member)) return;
    const auto kind = (*tape)[value].kind;
    if (kind == base::JsonTape::Kind::Array || kind == base::JsonTape::Kind::Null) {
      found = std::pair<std::size_t, std::size_t>{(*tape)[value].begin, (*tape)[value].end};
    } else {
      found.reset();
    }
  });
  return found;
}

/// An envelope's "total_count" member, or -1.
int64_t envelopeTotal(std::string_view page) {
  const std::optional<base::JsonTape> tape = base::JsonTape::index(page);
  if (!tape || (*tape)[base::JsonTape::root()].kind != base::JsonTape::Kind::Object) return -1;
  int64_t total = -1;
  tape->forEachMember(base::JsonTape::root(), [&](std::uint32_t name, std::uint32_t value) {
    if (!tape->stringEquals(name, "total_count")) return;
    const auto& token = (*tape)[value];
    total = -1;
    if (token.kind != base::JsonTape::Kind::Unsigned) return;
    const std::string_view digits = page.substr(token.begin, token.end - token.begin);
    int64_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec == std::errc() && end == digits.data() + digits.size()) total = n;
  });
  return total;
}

}  // namespace

std::optional<std::size_t> itemCount(const HttpResponse& response, const std::string& member) {
  const auto items = pageItems(response.body, member);
  if (!items) return std::nullopt;
  const std::string_view text = std::string_view(response.body).substr(items->first, items->second - items->first);
  return base::forEachArrayItem(text, true, [](std::string_view) {});
}

int64_t listingTotal(const HttpResponse& response, const std::string& member) {
  const int64_t total = totalCount(response);
  if (total >= 0 || member.empty()) return total;
  return envelopeTotal(response.body);
}

HttpResponse readPages(const PageSender& send, int64_t limit, int64_t perPage, const PageObserver& observe,
                       std::string_view step, const std::string& member, const ItemSink& sink) {
  MergedItems merged;
  std::size_t streamed = 0;
  HttpResponse first;
  std::pair<std::size_t, std::size_t> firstItems;
  // The first page's items stay in its body, uncopied, until a second page comes: a listing
  // of one page (the usual one) is answered by the page itself.
  std::size_t held = 0;
  const auto firstText = [&] {
    return std::string_view(first.body).substr(firstItems.first, firstItems.second - firstItems.first);
  };
  const auto wanted = static_cast<std::size_t>(limit);
  const auto taken = [&] { return sink.item ? streamed : held + merged.count(); };
  for (int64_t page = 1; taken() < wanted; ++page) {
    HttpResponse response = send(page, perPage);
    if (response.status >= 400 || response.bodyError) return response;
    if (observe) observe(response);
    const auto items = pageItems(response.body, member);
    // An envelope without its array is left to the caller's decoder to word.
    if (!items && !member.empty()) return response;
    std::optional<std::size_t> onPage;
    if (items) {
      const std::string_view text = std::string_view(response.body).substr(items->first, items->second - items->first);
      if (sink.item) {
        onPage = base::forEachArrayItem(text, true, [&](std::string_view item) {
          if (streamed < wanted) {
            ++streamed;
            sink.item(item);
          }
        });
        if (onPage && sink.pageEnd) sink.pageEnd();
      } else if (page == 1) {
        onPage = base::forEachArrayItem(text, true, [](std::string_view) {});
        if (onPage && *onPage > 0 && *onPage <= wanted) {
          held = *onPage;
        } else {
          onPage = merged.add(text, wanted);  // empty or null (written as []), or cut to the limit
        }
      } else {
        if (held > 0) {
          merged.add(firstText(), wanted);
          held = 0;
        }
        onPage = merged.add(text, wanted);
      }
    }
    if (!onPage) {
      throw base::Error(std::string(step) + ": page " + std::to_string(page) + " of the listing is not a JSON array");
    }
    const int64_t total = listingTotal(response, member);
    const auto received = static_cast<int64_t>(*onPage);
    const bool more = total >= 0 && static_cast<int64_t>(taken()) < total;
    // A first page cut below the size asked for while more exist: the server's own cap, the
    // page size of the pages that follow.
    const bool capped = page == 1 && received > 0 && received < perPage && more;
    if (capped) perPage = received;
    const bool last = received == 0 || (perPage > 0 && received < perPage) || (total >= 0 && !more);
    if (page == 1) {
      first = std::move(response);
      firstItems = *items;
    }
    if (last) break;
  }
  if (sink.item) {
    first.body.clear();
    return first;
  }
  if (held > 0) return first;
  std::string array = std::move(merged).text();
  if (member.empty()) {
    first.body = std::move(array);
  } else {
    first.body.replace(firstItems.first, firstItems.second - firstItems.first, array);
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
          answers[i] = client.send(pageRequest(from + static_cast<int64_t>(i), perPage));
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
  if (limit < 1) return client.send(pageRequest(1, limit));
  const int64_t perPage = std::min(limit, pageSize);
  return readPages([&](int64_t page, int64_t size) { return client.send(pageRequest(page, size)); }, limit, perPage);
}

HttpResponse fetchEnvelopePages(Client& client, const PageRequest& pageRequest, int64_t limit, const std::string& member,
                                int64_t pageSize) {
  if (limit < 1) return client.send(pageRequest(1, limit));
  const int64_t perPage = std::min(limit, pageSize);
  return readPages([&](int64_t page, int64_t size) { return client.send(pageRequest(page, size)); }, limit, perPage, {},
                   "unmarshaling response", member);
}

HttpResponse sendEach(Client& client, const std::vector<Request>& requests) {
  std::vector<std::string> answers;
  HttpResponse last;
  for (const auto& request : requests) {
    last = client.send(request);
    if (last.status >= 400 || last.bodyError) return last;
    answers.push_back(last.body);
  }
  last.body = base::jsonArrayOf(answers);
  return last;
}

}  // namespace vorl::api
