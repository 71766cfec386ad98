/*
 * Checks how listings spread over several pages are fetched and joined into one answer, and how a
 * series of requests is sent with its answers collected. Each test registers the URLs and replies
 * it expects with a fake transport, runs the call through a Client and examines the merged body,
 * the status or the number of requests. The recurring question is when to stop: at the caller's
 * limit, at a short or empty page, at the server's total or at an error.
 */
#include "api/paging.h"

#include <gtest/gtest.h>

#include "fake_transport.h"

namespace vorl::api {
namespace {

// The client gets this address without the final slash, so the expected URLs are its address, a
// slash and the relative path.
const std::string kBase = "https://forge.example/api/v1/";

// Passed to fetchPages as a callback, which calls it with the page number and page size it has
// chosen. The expected URLs therefore show those choices directly.
Request page(int64_t n, int64_t perPage) {
  return {"GET", "items?limit=" + std::to_string(perPage) + "&page=" + std::to_string(n), std::nullopt};
}

TEST(FetchPages, MergesPagesUpToTheLimitKeepingTheServersText) {
  vorl::testing::FakeTransport fake;
  Client client{"https://forge.example/api/v1", "t", fake.transport()};
  // Having z before a shows that items are copied as text; writing them out again with sorted keys
  // would swap the two.
  fake.expect("GET", kBase + "items?limit=2&page=1").reply(200, R"([{"z":1,"a":2},{"id":2}])");
  fake.expect("GET", kBase + "items?limit=2&page=2").reply(200, R"([{"id":3},{"id":4}])");
  // With limit 3 and pages of 2, the second page is still requested at size 2 and id 4 is cut off
  // after merging. Asking for limit=1&page=2 instead would return the second item again.
  const HttpResponse merged = fetchPages(client, page, 3, 2);
  EXPECT_EQ(merged.body, R"([{"z":1,"a":2},{"id":2},{"id":3}])");
}

TEST(FetchPages, AListingOfOnePageIsThatPageUnlessCutOrNull) {
  const struct {
    std::string page, want;
  } cases[] = {
      {" [ {\"id\":1} ,\n {\"id\":2} ]\n", " [ {\"id\":1} ,\n {\"id\":2} ]\n"},  // as the server wrote it
      {R"([{"id":1},{"id":2},{"id":3},{"id":4}])", R"([{"id":1},{"id":2},{"id":3}])"},  // more than the limit
      {"null", "[]"},
  };
  // Limit and page size are both 3, so one request is enough in every case. A page that needs no
  // cutting keeps even its spaces and line breaks, a fourth item is removed, and null becomes an
  // empty list.
  for (const auto& c : cases) {
    vorl::testing::FakeTransport fake;
    Client client{"https://forge.example/api/v1", "t", fake.transport()};
    fake.expect("GET", kBase + "items?limit=3&page=1").reply(200, c.page);
    EXPECT_EQ(fetchPages(client, page, 3, 3).body, c.want);
  }
}

// The limit of 10 is out of reach, so only the server's answers can end the loop. Page 1 is full
// at two items, which calls for page 2 unless the total already says 2.
TEST(FetchPages, StopsAtAShortEmptyOrNullPageOrTheTotal) {
  const struct {
    const char* second;   // the answer to page 2
    HeaderList headers;   // of page 1
    int requests;
  } cases[] = {
      {R"([{"id":3}])", {}, 2},                        // short page
      {"null", {}, 2},                                 // how Gitea answers an empty page
      {"[]", {}, 2},
      {nullptr, {{"X-Total-Count", "2"}}, 1},          // the total reached on page 1
  };
  for (const auto& c : cases) {
    vorl::testing::FakeTransport fake;
    Client client{"https://forge.example/api/v1", "t", fake.transport()};
    fake.expect("GET", kBase + "items?limit=2&page=1").reply(200, R"([{"id":1},{"id":2}])", c.headers);
    // With nullptr no reply is registered for page 2, because the total must prevent that request.
    if (c.second != nullptr) fake.expect("GET", kBase + "items?limit=2&page=2").reply(200, c.second);
    const HttpResponse merged = fetchPages(client, page, 10, 2);
    EXPECT_EQ(static_cast<int>(fake.requests().size()), c.requests);
    // The prefix stops before the closing bracket, since the first case continues with id 3.
    EXPECT_EQ(merged.body.rfind(R"([{"id":1},{"id":2})", 0), 0u) << merged.body;
  }
}

TEST(FetchPages, AnErrorAnswerIsReturnedAndAPageThatIsNoListFails) {
  vorl::testing::FakeTransport fake;
  Client client{"https://forge.example/api/v1", "t", fake.transport()};
  fake.expect("GET", kBase + "items?limit=2&page=1").reply(200, R"([{"id":1},{"id":2}])");
  fake.expect("GET", kBase + "items?limit=2&page=2").reply(404, R"({"message":"gone"})");
  // The 404 replaces the whole listing: the two items already fetched are not returned as a
  // partial result.
  EXPECT_EQ(fetchPages(client, page, 10, 2).status, 404);
  // A success status with an object where a list belongs raises an error, unlike the 404, which is
  // handed back to the caller.
  fake.expect("GET", kBase + "items?limit=2&page=1").reply(200, R"({"id":1})");
  EXPECT_THROW(fetchPages(client, page, 10, 2), base::Error);
}

// A first page shorter than requested may mean the end or a server cap, and only the total tells
// them apart. With 5 requested, 2 received and a total of 9, the cap is 2, so pages 2 and 3 are
// requested at size 2; the 6 items are then cut to 5. Keeping size 5 would shift the page
// boundaries on a server that honoured it.
TEST(FetchPages, PagesCutByTheServersCapAreFollowedAtTheSizeItUsed) {
  const struct {
    const char* name;
    int64_t limit;
    HeaderList headers;               // of page 1
    std::vector<std::string> sent;    // after the first request
    std::size_t items;
  } cases[] = {
      {"capped at 2 of 5: pages of 2 to the limit", 5, {{"X-Total-Count", "9"}},
       {"items?limit=2&page=2", "items?limit=2&page=3"}, 5},
      {"capped, to the total", 10, {{"X-Total-Count", "3"}}, {"items?limit=2&page=2"}, 3},
      {"short and no total: the end", 10, {}, {}, 2},
      {"short and the total reached: the end", 10, {{"X-Total-Count", "2"}}, {}, 2},
  };
  for (const auto& c : cases) {
    vorl::testing::FakeTransport fake;
    Client client{"https://forge.example/api/v1", "t", fake.transport()};
    const std::string first = "items?limit=" + std::to_string(c.limit) + "&page=1";
    fake.expect("GET", kBase + first).reply(200, R"([{"id":1},{"id":2}])", c.headers);
    // The following pages as the server has them: two items a page, up to its total.
    const int total = c.headers.empty() ? 2 : std::stoi(c.headers[0].second);
    // Page 1 holds ids 1 and 2, so the later pages start at 3. With a total of 3, page 2 holds id
    // 3 alone; with 9, pages 2 and 3 hold ids 3 to 6.
    int next = 3;
    for (const auto& path : c.sent) {
      std::string body = "[";
      for (int id = next; id < next + 2 && id <= total; ++id) body += (id > next ? "," : "") + std::string("{\"id\":") + std::to_string(id) + "}";
      fake.expect("GET", kBase + path).reply(200, body + "]", c.headers);
      next += 2;
    }
    const HttpResponse merged = fetchPages(client, page, c.limit, c.limit);
    // This must stop the test on a mismatch, since requests()[0] is read next.
    ASSERT_EQ(fake.requests().size(), c.sent.size() + 1) << c.name;
    EXPECT_EQ(fake.requests()[0].url, kBase + first) << c.name;
    EXPECT_EQ(itemCount(merged), c.items) << c.name << ": " << merged.body;
  }
}

TEST(ListingTotal, TheHeaderElseTheEnvelopesCount) {
  HttpResponse answer;
  answer.headers = {{"X-Total-Count", "7"}};
  answer.body = R"({"total_count":3,"workflow_runs":[]})";
  // The header's 7 wins over the envelope's 3. Once the header is gone, the envelope counts only
  // if the caller names its list; otherwise the result is -1 for an unknown total.
  EXPECT_EQ(listingTotal(answer, "workflow_runs"), 7);
  answer.headers.clear();
  EXPECT_EQ(listingTotal(answer, "workflow_runs"), 3);
  EXPECT_EQ(listingTotal(answer), -1);
  answer.body = R"({"total_count":"3"})";
  EXPECT_EQ(listingTotal(answer, "workflow_runs"), -1);
}

TEST(FetchEnvelopePages, MergesTheItemsOfEachEnvelope) {
  vorl::testing::FakeTransport fake;
  Client client{"https://forge.example/api/v1", "t", fake.transport()};
  fake.expect("GET", kBase + "items?limit=2&page=1").reply(200, R"({"ok":true,"data":[{"z":1,"a":2},{"id":2}]})");
  fake.expect("GET", kBase + "items?limit=2&page=2").reply(200, R"({"ok":true,"data":[{"id":3}]})");
  // Items are joined inside the first envelope, whose other members stay in place. Page 2 has one
  // item where two were requested, so no third page follows.
  EXPECT_EQ(fetchEnvelopePages(client, page, 5, "data", 2).body, R"({"ok":true,"data":[{"z":1,"a":2},{"id":2},{"id":3}]})");
  // An envelope without its items speaks for the listing, for the decoder to word.
  fake.expect("GET", kBase + "items?limit=2&page=1").reply(200, R"({"ok":true,"data":[{"id":1},{"id":2}]})");
  fake.expect("GET", kBase + "items?limit=2&page=2").reply(200, R"({"ok":false,"error":"index down"})");
  EXPECT_EQ(fetchEnvelopePages(client, page, 5, "data", 2).body, R"({"ok":false,"error":"index down"})");
}

TEST(SendEach, AnswersAsOneArrayUntilTheFirstError) {
  vorl::testing::FakeTransport fake;
  Client client{"https://forge.example/api/v1", "t", fake.transport()};
  fake.expect("PATCH", kBase + "a").reply(205, R"({"id":1})");
  fake.expect("PATCH", kBase + "b").reply(205, R"({"id":2})");
  const HttpResponse both = sendEach(client, {{"PATCH", "a", std::nullopt}, {"PATCH", "b", std::nullopt}});
  EXPECT_EQ(both.body, R"([{"id":1},{"id":2}])");
  fake.expect("PATCH", kBase + "a").reply(403, R"({"message":"no"})");
  EXPECT_EQ(sendEach(client, {{"PATCH", "a", std::nullopt}, {"PATCH", "b", std::nullopt}}).status, 403);
  // Two requests come from the first call and one from the second, whose 403 keeps "b" from being
  // sent.
  EXPECT_EQ(fake.requests().size(), 3u);  // nothing sent after the refusal
}

}  // namespace
}  // namespace vorl::api
