/*
 * Asks one instance for what the status screen shows. `fetchStatus` sends each section's search on
 * a thread of its own and the unread count on the calling thread, and `readSection` turns an
 * answer into issues plus the byte ranges of their JSON. A request that fails leaves its text in
 * its own slot, and the `StatusResult` methods derive the first or the whole failure from those
 * slots. Results are matched to `statusSections()` by index, so both must keep the same order.
 */
#include "cli/status/status_fetch.h"

#include <algorithm>
#include <thread>

#include "api/notifications.h"
#include "base/json_tape.h"

namespace vorl::cli {
namespace {

/// The server's cap on one request's items.
constexpr int64_t kMaxPerRequest = 50;

api::IssueSearchQuery openItems(std::string type, bool api::IssueSearchQuery::*filter) {
  api::IssueSearchQuery query;
  query.type = std::move(type);
  query.state = "open";
  query.*filter = true;
  return query;
}

SectionResult readSection(api::HttpResponse response, int64_t limit) {
  SectionResult result;
  // Parsed while the response still has its body, which is moved out below.
  api::IssueSearch search = api::Result<api::IssueSearch>(response);
  result.items = std::move(search.Issues);
  // The items are left where they are in the answer: an answer is held once, whatever its size.
  result.answer = std::move(response.body);
  // Runs after the move because the records count from the buffer `answer` now holds. Offsets,
  // unlike views, stay right when the result itself is moved.
  base::forEachArrayItem(result.answer, true, [&](std::string_view item) {
    result.records.emplace_back(static_cast<std::size_t>(item.data() - result.answer.data()), item.size());
  });
  const auto received = static_cast<int64_t>(result.items.size());
  // With limit 10 the request asks for 11, so an 11th item proves there are more. With limit 50
  // the cap leaves no spare item, and only `Total` can tell.
  result.more = received > limit || search.Total > limit;
  // Both lists are cut alike, so index i names the same item in each.
  if (received > limit) {
    result.items.resize(static_cast<std::size_t>(limit));
    result.records.resize(static_cast<std::size_t>(limit));
  }
  return result;
}

}  // namespace

const std::vector<StatusSection>& statusSections() {
  using Q = api::IssueSearchQuery;
  static const std::vector<StatusSection> sections{
      {"assigned", "Assigned to you", openItems("", &Q::assigned), true,
       {"vorl issue list -g --assigned", "vorl pr list -g --assigned"}},
      {"review_requested", "Review requests", openItems("pulls", &Q::reviewRequested), false,
       {"vorl pr list -g --review-requested"}},
      {"mentioned", "Mentions", openItems("", &Q::mentioned), true,
       {"vorl issue list -g --mentioned", "vorl pr list -g --mentioned"}},
      {"created_pulls", "Your pull requests", openItems("pulls", &Q::created), false, {"vorl pr list -g --created"}},
  };
  return sections;
}

bool StatusResult::failed() const { return !firstFailure().empty(); }

std::string StatusResult::firstFailure() const {
  for (const auto& section : sections) {
    if (!section.error.empty()) return section.error;
  }
  return unreadError;
}

// One request that succeeded, the unread count included, is enough to make this empty.
std::string StatusResult::wholeFailure() const {
  if (unreadError.empty()) return {};
  for (const auto& section : sections) {
    if (section.error.empty()) return {};
  }
  return sections.empty() ? unreadError : sections.front().error;
}

api::Request sectionRequest(const StatusSection& section, int64_t limit) {
  api::IssueSearchQuery query = section.filter;
  query.limit = std::min(limit + 1, kMaxPerRequest);
  return api::searchIssues(query);
}

StatusResult fetchStatus(api::Client& client, int64_t limit) {
  const auto& sections = statusSections();
  StatusResult result;
  // The slots must exist before a thread starts, since resizing later would move them while
  // threads write.
  result.sections.resize(sections.size());
  {
    // Each request on a thread (and a connection) of its own, each writing only its own slot.
    std::vector<std::jthread> requests;
    for (std::size_t i = 0; i < sections.size(); ++i) {
      requests.emplace_back([&client, &sections, &result, i, limit] {
        // Caught inside the thread, because an exception leaving a thread's function ends the
        // program.
        try {
          result.sections[i] = readSection(client.send(sectionRequest(sections[i], limit)), limit);
        } catch (const std::exception& e) {
          result.sections[i].error = e.what();
        }
      });
    }
    try {
      result.unread = api::fetch<api::NotificationCount>(client, api::countUnreadNotifications()).New;
    } catch (const std::exception& e) {
      result.unreadError = e.what();
    }
  }  // joined here
  return result;
}

}  // namespace vorl::cli
