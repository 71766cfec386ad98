#pragma once
// What the status screen asks one instance: the token user's open issues and pull requests in
// four sections and the number of unread notifications, five requests sent at once.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/client.h"
#include "api/search.h"
#include "api/types.h"

namespace vorl::cli {

/// One section: which of the user's open items it holds and how the whole list is had.
struct StatusSection {
  std::string_view key;    ///< its member in the --json document
  std::string_view title;  ///< its heading
  api::IssueSearchQuery filter;  ///< state and one switch; the limit is the screen's
  bool bothKinds;          ///< issues and pull requests mixed: each row says which
  std::vector<std::string_view> fullLists;  ///< the commands that list every item
};

/// The four sections, in the order they are shown.
const std::vector<StatusSection>& statusSections();

/// What one section's request brought.
struct SectionResult {
  std::vector<api::Issue> items;  ///< at most the limit, in the server's order, without their bodies
  std::string answer;             ///< the server's answer, kept for --json only
  /// The same items as the server wrote them: where each is in `answer` (offset, length).
  std::vector<std::pair<std::size_t, std::size_t>> records;
  bool more = false;  ///< the server holds more than the limit
  std::string error;  ///< why the section could not be read

  /// Item `i` as the server wrote it.
  std::string_view record(std::size_t i) const {
    return std::string_view(answer).substr(records[i].first, records[i].second);
  }
};

/// What one instance answered.
struct StatusResult {
  std::vector<SectionResult> sections;  ///< one per statusSections(), in order
  int64_t unread = 0;
  std::string unreadError;  ///< why the unread count could not be read

  /// Whether any request failed.
  bool failed() const;
  /// The first failure, in the order the screen shows them; empty when none failed.
  std::string firstFailure() const;
  /// The first failure when every request failed (an unreachable server, no token, a rejected
  /// one): one line stands for the instance. Empty otherwise.
  std::string wholeFailure() const;
};

/// The request of `section` for `limit` rows: one more than shown, to know whether more
/// follow (the server gives at most 50 a request).
api::Request sectionRequest(const StatusSection& section, int64_t limit);

/// Sends the requests of every section and of the unread count with `client`, all at once,
/// and collects the answers; failures are kept per request, never thrown.
StatusResult fetchStatus(api::Client& client, int64_t limit);

}  // namespace vorl::cli
