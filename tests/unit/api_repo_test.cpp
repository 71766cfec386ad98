/*
 * Runs the repository operations of Client against a scripted transport and checks the request
 * sent, the record returned and the error raised. A test first registers the expected requests
 * with their replies, then calls the client, and the shared fixture finishes by asking the fake to
 * verify. The parameterised suites keep their cases in tables, so one test body serves many
 * operations, filters or headers. The order matters: the client sends during the call, so the
 * expectation has to be in place beforehand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "api/client.h"
#include "api/repo.h"
#include "fake_transport.h"

namespace vorl::api {
namespace {

using testing::errorOf;
using testing::FakeTransport;

const std::string kBase = "https://forge.example/api/v1";
// Built from kBase, which is ready by then because objects at namespace scope in one source file
// are initialised in order of definition. The alice/tool part has to agree with the owner and name
// given to the fixture's client, or the expected URLs would not match.
const std::string kRepo = kBase + "/repos/alice/tool";

class RepoEndpointTest : public ::testing::Test {
 protected:
  // Runs after each test body, so the tests derived from this fixture need no verify call of their
  // own.
  void TearDown() override { fake.verify(); }

  // Has to stay above client: members are initialised in order of declaration, and the client's
  // initialiser calls fake.transport(). Destruction runs the other way, so the fake also outlives
  // the client.
  FakeTransport fake;
  Client client{kBase, "t", "alice", "tool", fake.transport()};
};

// ---- requests of every operation ---------------------------------------------------------

struct EndpointCase {
  // Becomes the last part of the generated test name, so it has to be unique within the suite and
  // hold only letters, digits and underscores.
  std::string name;
  std::function<void(Client&)> call;
  std::string method;
  std::string url;
  std::optional<std::string> body;  // exact JSON text; nullopt: no body
  // Has to suit what the operation decodes: "[]" for a list, "{}" for a single record, an envelope
  // with ok and data for SearchRepos, and nothing for a deletion.
  std::string reply;
};

class RequestShapeTest : public RepoEndpointTest, public ::testing::WithParamInterface<EndpointCase> {};

TEST_P(RequestShapeTest, SendsExactRequest) {
  const EndpointCase& c = GetParam();
  // Bound by reference so that the body rule added below reaches the registered expectation and
  // not a copy of it.
  auto& expectation = fake.expect(c.method, c.url).reply(200, c.reply);
  if (c.body) {
    expectation.body(*c.body);
  } else {
    // States the absence of a body as a requirement of its own; leaving the rule out would say
    // nothing about a request that carries one.
    expectation.noBody();
  }
  c.call(client);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, RequestShapeTest,
    ::testing::Values(
        EndpointCase{"FetchLabels", [](Client& c) { c.FetchLabels(); }, "GET", kRepo + "/labels?limit=50",
                     std::nullopt, "[]"},
        EndpointCase{"CreateLabel", [](Client& c) { c.CreateLabel("bug", "ee0701", "Broken & <odd>"); },
                     "POST", kRepo + "/labels",
                     R"({"color":"ee0701","description":"Broken \u0026 \u003codd\u003e","name":"bug"})",
                     "{}"},
        EndpointCase{"CreateLabelWithoutDescription", [](Client& c) { c.CreateLabel("bug", "ee0701", ""); },
                     "POST", kRepo + "/labels", R"({"color":"ee0701","name":"bug"})", "{}"},
        EndpointCase{"UpdateLabel",
                     [](Client& c) {
                       // Given as name then color, but expected as color then name, which shows
                       // that the order of the caller's list does not reach the wire.
                       c.UpdateLabel(4, {{"name", "defect"}, {"color", "00ff00"}});
                     },
                     "PATCH", kRepo + "/labels/4", R"({"color":"00ff00","name":"defect"})", "{}"},
        EndpointCase{"DeleteLabel", [](Client& c) { c.DeleteLabel(4); }, "DELETE", kRepo + "/labels/4",
                     std::nullopt, ""},
        EndpointCase{"FetchMilestones", [](Client& c) { c.FetchMilestones("closed"); }, "GET",
                     kRepo + "/milestones?state=closed&limit=50", std::nullopt, "[]"},
        EndpointCase{"FetchMilestone", [](Client& c) { c.FetchMilestone(12); }, "GET",
                     kRepo + "/milestones/12", std::nullopt, "{}"},
        EndpointCase{"CreateMilestone",
                     [](Client& c) {
                       c.CreateMilestone({{"title", "v1"}, {"due_on", "2026-03-01T00:00:00Z"}});
                     },
                     "POST", kRepo + "/milestones", R"({"due_on":"2026-03-01T00:00:00Z","title":"v1"})",
                     "{}"},
        EndpointCase{"UpdateMilestone",
                     [](Client& c) {
                       // A partial update sends just the members it was given; the title and due
                       // date are not filled in.
                       c.UpdateMilestone(12, {{"state", "closed"}});
                     },
                     "PATCH", kRepo + "/milestones/12", R"({"state":"closed"})", "{}"},
        EndpointCase{"DeleteMilestone", [](Client& c) { c.DeleteMilestone(12); }, "DELETE",
                     kRepo + "/milestones/12", std::nullopt, ""},
        EndpointCase{"FetchIssues", [](Client& c) { c.FetchIssues("all"); }, "GET",
                     kRepo + "/issues?type=issues&state=all&limit=50", std::nullopt, "[]"},
        EndpointCase{"FetchPRs", [](Client& c) { c.FetchPRs("open"); }, "GET",
                     kRepo + "/pulls?state=open&limit=50", std::nullopt, "[]"},
        EndpointCase{"FetchAssignees", [](Client& c) { c.FetchAssignees(); }, "GET",
                     kRepo + "/assignees", std::nullopt, "[]"},
        EndpointCase{"SearchIssues",
                     [](Client& c) {
                       // Here q moves ahead of state, and "crash & burn/x" becomes
                       // crash+%26+burn%2Fx: a plus for each space, percent codes for & and /.
                       c.SearchIssues({{"state", "open"}, {"q", "crash & burn/x"}});
                     },
                     "GET", kBase + "/repos/issues/search?q=crash+%26+burn%2Fx&state=open", std::nullopt,
                     "[]"},
        EndpointCase{"SearchRepos", [](Client& c) { c.SearchRepos(2, 50); }, "GET",
                     kBase + "/repos/search?limit=50&page=2", std::nullopt, R"({"ok":true,"data":[]})"}),
    [](const auto& info) { return info.param.name; });

// ---- issue filters -----------------------------------------------------------------------

struct FilterCase {
  std::string name;
  IssueFilters filters;
  // Holds the text after the question mark, already escaped and in its final order.
  std::string query;
};

class IssueFilterTest : public RepoEndpointTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(IssueFilterTest, BuildsSortedQuery) {
  fake.expect("GET", kRepo + "/issues?" + GetParam().query).reply(200, "[]");
  client.FetchIssuesWithFilters(GetParam().filters);
}

// limit=50 and type=issues are defaults that a filter of the same key replaces instead of
// repeating. An empty string or a monostate drops its key, but a false boolean does not:
// mentioned=false is sent. Escaping works on UTF-8 bytes, so é becomes the two codes %C3%A9.
INSTANTIATE_TEST_SUITE_P(
    Filters, IssueFilterTest,
    ::testing::Values(
        FilterCase{"None", {}, "limit=50&type=issues"},
        FilterCase{"KeysInByteOrder",
                   {{"state", std::string("open")}, {"labels", std::string("bug,ui")}},
                   "labels=bug%2Cui&limit=50&state=open&type=issues"},
        FilterCase{"EmptyAndAbsentSkipped",
                   {{"milestone", std::string("")},
                    {"assignee", std::monostate{}},
                    {"state", std::string("closed")}},
                   "limit=50&state=closed&type=issues"},
        FilterCase{
            "LimitOverrides", {{"limit", int64_t{10}}, {"page", int64_t{3}}}, "limit=10&page=3&type=issues"},
        FilterCase{"TypeOverrides", {{"type", std::string("pulls")}}, "limit=50&type=pulls"},
        FilterCase{"Booleans",
                   {{"created_by_me", true}, {"mentioned", false}},
                   "created_by_me=true&limit=50&mentioned=false&type=issues"},
        FilterCase{"TextEscaped",
                   {{"q", std::string("a b+c&d=é")}, {"since", std::string("2026-01-02T03:04:05Z")}},
                   "limit=50&q=a+b%2Bc%26d%3D%C3%A9&since=2026-01-02T03%3A04%3A05Z&type=issues"}),
    [](const auto& info) { return info.param.name; });

TEST(FilterValueTest, LiteralsPickTheIntendedAlternative) {
  // A string literal is a pointer and could convert to bool, and 10 is an int that matches no
  // alternative exactly. The filters can be written with plain literals only as long as these
  // conversions land on the string and the 64-bit integer.
  IssueFilters filters{{"a", "text"}, {"b", 10}, {"c", true}};
  EXPECT_TRUE(std::holds_alternative<std::string>(filters["a"]));
  EXPECT_TRUE(std::holds_alternative<int64_t>(filters["b"]));
  EXPECT_TRUE(std::holds_alternative<bool>(filters["c"]));
}

// ---- searches ----------------------------------------------------------------------------

struct TotalCase {
  std::string name;
  HeaderList headers;
  // The value -1 means that the total is unknown, which keeps it apart from a real count of zero.
  int64_t total;
};

class SearchTotalTest : public RepoEndpointTest, public ::testing::WithParamInterface<TotalCase> {};

TEST_P(SearchTotalTest, ReadsTotalHeader) {
  // The reply body is the same for every case, so the header alone decides the total, and an
  // unusable header must not cost the caller the issues.
  fake.expect("GET", kBase + "/repos/issues/search?q=x")
      .reply(200, R"([{"number":5,"repository":{"full_name":"bob/lib"}}])", GetParam().headers);
  IssueSearch search = client.SearchIssues({{"q", "x"}});
  EXPECT_EQ(search.Total, GetParam().total);
  ASSERT_EQ(search.Issues.size(), 1u);
  EXPECT_EQ(search.Issues[0].Number, 5);
  EXPECT_EQ(search.Issues[0].Repository, Repo{"bob/lib"});
}

// Header names match in any letter case. The value counts only if the whole text is a number that
// fits: "12 items" is not read as 12, and 99999999999999999999 lies above the 64-bit maximum of
// 9223372036854775807, so both give -1.
INSTANTIATE_TEST_SUITE_P(
    Headers, SearchTotalTest,
    ::testing::Values(TotalCase{"Present", {{"X-Total-Count", "42"}}, 42},
                      TotalCase{"OtherCase", {{"x-total-count", "7"}}, 7}, TotalCase{"Missing", {}, -1},
                      TotalCase{"Empty", {{"X-Total-Count", ""}}, -1},
                      TotalCase{"NotANumber", {{"X-Total-Count", "many"}}, -1},
                      TotalCase{"TrailingText", {{"X-Total-Count", "12 items"}}, -1},
                      TotalCase{"TooLarge", {{"X-Total-Count", "99999999999999999999"}}, -1}),
    [](const auto& info) { return info.param.name; });

TEST_F(RepoEndpointTest, SearchRepos) {
  fake.expect("GET", kBase + "/repos/search?limit=10&page=1")
      .reply(200, R"({"ok":true,"data":[{"full_name":"alice/tool"},{"full_name":"bob/lib"}]})",
             {{"X-Total-Count", "2"}});
  // The arguments are page first and then limit, the reverse of their order in the URL.
  RepoSearch search = client.SearchRepos(1, 10);
  EXPECT_EQ(search.Total, 2);
  EXPECT_EQ(search.Repos, (std::vector<Repo>{{"alice/tool"}, {"bob/lib"}}));
}

TEST_F(RepoEndpointTest, SearchReposFailsWhenServerSaysNotOk) {
  // The status is 200, so the failure can only be found by reading the ok member of the envelope.
  fake.expect("GET", kBase + "/repos/search?limit=10&page=1").reply(200, R"({"ok":false,"data":[]})");
  EXPECT_EQ(errorOf([&] { client.SearchRepos(1, 10); }), "repos/search: server reported failure");
}

TEST_F(RepoEndpointTest, SearchFailuresPassUnchanged) {
  fake.expect("GET", kBase + "/repos/issues/search?q=x").reply(500, "<h1>down</h1>");
  fake.expect("GET", kBase + "/repos/search?limit=10&page=1").reply(403, R"({"message":"scope"})");
  EXPECT_EQ(errorOf([&] { client.SearchIssues({{"q", "x"}}); }), "500 Internal Server Error: <h1>down</h1>");
  // For a 403 the message member is taken out of the JSON and a hint about token scopes is added,
  // whereas the HTML of the 500 above is quoted as it came.
  EXPECT_EQ(
      errorOf([&] { client.SearchRepos(1, 10); }),
      "403 Forbidden: scope (token may lack required scopes; check User Settings → Applications in Forgejo)");
}

// ---- decoding through the operations --------------------------------------------------------

TEST_F(RepoEndpointTest, OperationsDecodeTheirRecords) {
  fake.expect("GET", kRepo + "/labels?limit=50").reply(200, R"([{"id":3,"name":"bug","color":"ee0701"}])");
  fake.expect("GET", kRepo + "/milestones/9").reply(200, R"({"id":9,"title":"v2","state":"open"})");
  fake.expect("POST", kRepo + "/labels").reply(201, R"({"id":8,"name":"ui","color":"00aabb"})");
  fake.expect("GET", kRepo + "/assignees").reply(200, R"([{"login":"bob","full_name":"Bob B"}])");
  // The reply has no description, and the decoded label holds an empty one.
  EXPECT_EQ(client.FetchLabels(), (std::vector<Label>{{3, "bug", "ee0701", ""}}));
  Milestone milestone = client.FetchMilestone(9);
  EXPECT_EQ(milestone.Title, "v2");
  EXPECT_EQ(client.CreateLabel("ui", "00aabb", "").ID, 8);
  EXPECT_EQ(client.FetchAssignees(), (std::vector<User>{{"bob", "Bob B"}}));
}

TEST_F(RepoEndpointTest, DeletionsIgnoreTheBodyButNotTheStatus) {
  // The text "ignored" is not valid JSON, so this deletion succeeds only if the reply body is left
  // undecoded.
  fake.expect("DELETE", kRepo + "/labels/4").reply(204, "ignored");
  fake.expect("DELETE", kRepo + "/milestones/5").reply(404, R"({"message":"milestone not found"})");
  client.DeleteLabel(4);
  EXPECT_EQ(errorOf([&] { client.DeleteMilestone(5); }), "404 Not Found: milestone not found");
}

}  // namespace
}  // namespace vorl::api
