/*
 * Runs the API client against a scripted transport and checks the address, headers and body of the
 * attempts it makes, then how answers become bytes, records or errors. A test queues the expected
 * exchanges on the fake first, then calls the client, then looks at the recorded requests; the
 * fixture verifies the fake at the end. Redirects, granted tokens and streams share one concern:
 * which host may see the Authorization header. The tests of checkedBody and Result need no client
 * and are fed hand-built responses. One test goes through libcurl to a loopback server, to confirm
 * an error text that the fake only imitates.
 */
#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "api/client.h"
#include "api/curl_transport.h"
#include "fake_transport.h"
#include "loopback_server.h"

namespace vorl::api {
namespace {

using testing::errorOf;
using testing::FakeTransport;
using testing::headerOf;

// The https scheme matters: the tests of a step down to http rely on starting from it.
const std::string kBase = "https://forge.example/api/v1";
const std::string kToken = "s3cret";
// Must stay "token " followed by kToken, as the header checks compare the whole value.
const std::string kAuth = "token s3cret";

class ClientTest : public ::testing::Test {
 protected:
  // googletest calls this even after a failed ASSERT ended the test body. It covers only the
  // fixture's own fake; a test that builds another one has to verify that itself, as
  // GrantedTokenMovesTheClientOnlyToAnotherHost does.
  void TearDown() override { fake.verify(); }

  // Declared before the client, whose initialiser calls fake.transport(): members are built in the
  // order of declaration and destroyed in reverse.
  FakeTransport fake;
  Client client{kBase, kToken, fake.transport()};
  std::ostringstream debug;
};

// ---- redirects -------------------------------------------------------------------------

class RedirectStatusTest : public ClientTest, public ::testing::WithParamInterface<int> {};

// The method stays POST for all five codes, even 303, after which many HTTP clients switch to GET.
TEST_P(RedirectStatusTest, FollowsWithSameMethodBodyAndToken) {
  client.Debug = true;
  client.DebugOut = &debug;
  const std::string body = R"({"a":"\u003cx\u003e","b":[]})";
  fake.expect("POST", kBase + "/repos/alice/tool/issues")
      .reply(GetParam(), "", {{"Location", "https://forge.example/api/v1/moved"}})
      .body(body);
  fake.expect("POST", kBase + "/moved").reply(201, R"({"number":3})").body(body);

  HttpResponse response = client.send("POST", "repos/alice/tool/issues",
                                      nlohmann::json{{"b", nlohmann::json::array()}, {"a", "<x>"}});

  EXPECT_EQ(response.status, 201);
  // One debug line per attempt, so the followed redirect shows up with its own address.
  EXPECT_EQ(debug.str(),
            "debug: POST https://forge.example/api/v1/repos/alice/tool/issues\n"
            "debug: POST https://forge.example/api/v1/moved\n");
  ASSERT_EQ(fake.requests().size(), 2u);
  for (const auto& request : fake.requests()) {
    // The whole list is compared, so an extra header or another order fails too, on the first
    // attempt as on the redirected one.
    EXPECT_EQ(request.headers, (HeaderList{{"Content-Type", "application/json"},
                                           {"Accept", "application/json"},
                                           {"Authorization", kAuth}}));
  }
}

INSTANTIATE_TEST_SUITE_P(Statuses, RedirectStatusTest, ::testing::Values(301, 302, 303, 307, 308));

// The limit counts requests: the tenth one is still sent, and only its redirect answer raises the
// error.
TEST_F(ClientTest, TenRedirectsAreTooMany) {
  for (int i = 0; i < 10; ++i)
    fake.expect("GET", kBase + "/loop").reply(302, "", {{"Location", kBase + "/loop"}});
  EXPECT_EQ(errorOf([&] { client.send("GET", "loop"); }), "too many redirects");
  EXPECT_EQ(fake.requests().size(), 10u);
}

// The other side of the limit: nine redirects and the final answer make ten requests, which is
// still allowed.
TEST_F(ClientTest, NineRedirectsAreFollowed) {
  for (int i = 0; i < 9; ++i)
    fake.expect("GET", kBase + "/loop").reply(307, "", {{"Location", kBase + "/loop"}});
  fake.expect("GET", kBase + "/loop").reply(200, "[]");
  EXPECT_EQ(client.send("GET", "loop").body, "[]");
}

TEST_F(ClientTest, RedirectWithoutLocationStopsAfterOneRequest) {
  // A missing Location and an empty one must end the same way.
  for (const HeaderList& headers : {HeaderList{}, HeaderList{{"Location", ""}}}) {
    fake.expect("GET", kBase + "/x").reply(302, "", headers);
    EXPECT_EQ(errorOf([&] { client.send("GET", "x"); }), "redirect with no Location header");
  }
  // The fake records across both rounds of the loop, so two means one request per round.
  EXPECT_EQ(fake.requests().size(), 2u);
}

// The client doesn't resolve a relative Location against the address it asked; it passes the text
// on, and the transport refuses it for lack of a scheme.
TEST_F(ClientTest, RelativeLocationIsUsedUnchanged) {
  fake.expect("GET", kBase + "/x").reply(301, "", {{"Location", "/api/v1/y"}});
  fake.expect("GET", "/api/v1/y").fail("URL using bad/illegal format or missing URL: Bad scheme");
  EXPECT_EQ(errorOf([&] { client.send("GET", "x"); }),
            "URL using bad/illegal format or missing URL: Bad scheme");
}

// Confirms with libcurl the error text that the fake was told to give in the test before.
TEST(ClientCurlTest, RelativeLocationFailsInCurl) {
  testing::LoopbackServer server(
      {{"HTTP/1.1 302 Found\r\nLocation: /api/v1/elsewhere\r\nContent-Length: 0\r\n\r\n"}});
  Client client = curlClient(server.url("/api/v1"), "");
  EXPECT_EQ(errorOf([&] { client.send("GET", "version"); }),
            "URL using bad/illegal format or missing URL: Bad scheme");
  ASSERT_EQ(server.requests().size(), 1u);
  // rfind with position 0 can match only at the start, so this checks the beginning of the request
  // and leaves the headers open.
  EXPECT_EQ(server.requests()[0].rfind("GET /api/v1/version HTTP/1.1\r\n", 0), 0u);
}

// ---- which attempts carry the token ------------------------------------------------------

struct TokenCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores only.
  std::string name;
  // A host besides the client's own that may get the token; empty when there is none.
  std::string credentialHost;
  std::vector<std::string> locations;  // redirect targets in order; the last one answers 200
  std::vector<bool> authorized;        // per request, the first one included
};

class RedirectTokenTest : public ClientTest, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(RedirectTokenTest, TokenGoesOnlyToTrustedHttpsHosts) {
  const TokenCase& c = GetParam();
  client.CredentialHost = c.credentialHost;
  // Walks the chain of redirects: each target becomes the address expected next. AwayAndBack
  // expects /x, then cdn.example/y, then forge.example/api/v1/z, which gives three requests marked
  // true, false, true.
  std::string url = kBase + "/x";
  for (const auto& location : c.locations) {
    fake.expect("GET", url).reply(302, "", {{"Location", location}});
    url = location;
  }
  // After the loop url holds the last target, the only one that doesn't redirect.
  fake.expect("GET", url).reply(200, "{}");
  client.send("GET", "x");
  // There must be one flag per request, that is one more than there are locations; the loop below
  // indexes both lists together.
  ASSERT_EQ(fake.requests().size(), c.authorized.size());
  for (size_t i = 0; i < c.authorized.size(); ++i) {
    // nullopt stands for a header that is absent, which is stricter than an empty value.
    EXPECT_EQ(headerOf(fake.requests()[i], "Authorization"),
              c.authorized[i] ? std::optional<std::string>(kAuth) : std::nullopt)
        << "request " << i;
  }
}

// Hosts are compared without regard to letter case or port, for the client's own host and for
// CredentialHost alike. The choice is made anew for each request, so a detour over another host
// doesn't lose the token for good. A target that can't be parsed gets no token although its text
// begins with the client's own host.
INSTANTIATE_TEST_SUITE_P(
    Targets, RedirectTokenTest,
    ::testing::Values(
        TokenCase{"SameHost", "", {"https://forge.example/api/v1/y"}, {true, true}},
        TokenCase{"SameHostOtherCase", "", {"https://FORGE.Example/api/v1/y"}, {true, true}},
        TokenCase{"SameHostOtherPort", "", {"https://forge.example:8443/api/v1/y"}, {true, true}},
        TokenCase{"OtherHost", "", {"https://cdn.example/y"}, {true, false}},
        TokenCase{"CredentialHost", "git.example", {"https://git.example/api/v1/y"}, {true, true}},
        TokenCase{
            "CredentialHostWithPort", "git.example:3000", {"https://git.example/api/v1/y"}, {true, true}},
        TokenCase{"AwayAndBack",
                  "",
                  {"https://cdn.example/y", "https://forge.example/api/v1/z"},
                  {true, false, true}},
        TokenCase{"UnparsableTarget", "", {"https://forge.example/%zz"}, {true, false}}),
    [](const auto& info) { return info.param.name; });

// With a token in hand the client gives up at the redirect and doesn't go on without the header.
// The localhost target shows that loopback is no exception when the chain began on https.
TEST(RedirectToHttpTest, StepDownFromHttpsIsRefusedWithAToken) {
  for (const std::string target : {"http://forge.example/api/v1/y", "http://localhost/api/v1/y"}) {
    FakeTransport f;
    Client client(kBase, kToken, f.transport());
    f.expect("GET", kBase + "/x").reply(302, "", {{"Location", target}});
    EXPECT_EQ(errorOf([&] { client.send("GET", "x"); }),
              "redirect from https to http refused: tokens are not sent in clear text (" + target + ")");
    // One request means that the refusal came before anything went to the http address.
    EXPECT_EQ(f.requests().size(), 1u) << target;
  }
}

// Without a token nothing can leak in clear text, so the same kind of redirect is followed.
TEST(RedirectToHttpTest, AnonymousClientFollowsIt) {
  FakeTransport f;
  Client client(kBase, "", f.transport());
  f.expect("GET", kBase + "/x").reply(302, "", {{"Location", "http://forge.example/y"}});
  f.expect("GET", "http://forge.example/y").reply(200, "{}");
  EXPECT_EQ(client.send("GET", "x").status, 200);
}

TEST(RedirectToHttpTest, LoopbackHttpKeepsTheTokenOnItsOwnHostOnly) {
  const std::string base = "http://localhost:3000/api/v1";
  FakeTransport f;
  Client client(base, kToken, f.transport());
  f.expect("GET", base + "/x").reply(302, "", {{"Location", base + "/y"}});
  f.expect("GET", base + "/y").reply(302, "", {{"Location", "http://127.0.0.1:3000/api/v1/z"}});
  f.expect("GET", "http://127.0.0.1:3000/api/v1/z").reply(200, "{}");
  client.send("GET", "x");
  ASSERT_EQ(f.requests().size(), 3u);
  EXPECT_EQ(headerOf(f.requests()[0], "Authorization"), kAuth);
  EXPECT_EQ(headerOf(f.requests()[1], "Authorization"), kAuth);
  EXPECT_EQ(headerOf(f.requests()[2], "Authorization"), std::nullopt);
}

TEST_F(ClientTest, HeadersDependOnBodyAndToken) {
  Client anonymous{kBase, "", fake.transport()};
  // Both clients write to the same fake, so its requests appear in the order of the calls,
  // whichever client sent them.
  fake.expect("GET", kBase + "/a").noBody();
  fake.expect("DELETE", kBase + "/b").noBody();
  fake.expect("PUT", kBase + "/c").body("{}");
  anonymous.send("GET", "a");
  client.send("DELETE", "b");
  // An empty object is still a body: "{}" is sent along with a Content-Type, unlike the calls that
  // pass no body at all.
  anonymous.send("PUT", "c", nlohmann::json::object());
  ASSERT_EQ(fake.requests().size(), 3u);
  EXPECT_EQ(fake.requests()[0].headers, (HeaderList{{"Accept", "application/json"}}));
  EXPECT_EQ(fake.requests()[1].headers,
            (HeaderList{{"Accept", "application/json"}, {"Authorization", kAuth}}));
  EXPECT_EQ(fake.requests()[2].headers,
            (HeaderList{{"Content-Type", "application/json"}, {"Accept", "application/json"}}));
}

// A relative target is joined to the API root, while an absolute one is used as it stands. The
// host decides about the token, not the path, so a download address outside /api/v1 still gets it.
// An http address on the same host is requested without the token, whereas a redirect to http with
// a token is an error.
TEST_F(ClientTest, StreamTakesPathsAndTheServersAbsoluteAddressesTokenOnlyForTrustedHosts) {
  const struct {
    std::string target, url;
    bool token;
  } cases[] = {
      {"repos/alice/tool/releases/1/assets", kBase + "/repos/alice/tool/releases/1/assets", true},
      {"https://forge.example/alice/tool/releases/download/v1/a", "https://forge.example/alice/tool/releases/download/v1/a", true},
      {"https://cdn.example/a", "https://cdn.example/a", false},
      {"http://forge.example/a", "http://forge.example/a", false},
  };
  // The whole script is queued before the first call, so the calls below have to run in the same
  // order.
  for (const auto& c : cases) fake.expect("GET", c.url).reply(200, "{}");
  for (const auto& c : cases) client.stream("GET", c.target, {}, {});
  ASSERT_EQ(fake.requests().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(headerOf(fake.requests()[i], "Authorization"), cases[i].token ? std::optional(kAuth) : std::nullopt)
        << cases[i].target;
  }
}

TEST_F(ClientTest, StreamHandsItsPartsToTheTransportAndTheBodyTypeIsTheCallers) {
  fake.expect("POST", kBase + "/up").reply(201, "{}");
  Streaming streaming;
  // The product is 0 for any buffer, so this reader never delivers a byte; the test looks only at
  // the announced size of 3.
  streaming.source = BodySource{3, [](std::uint64_t, char* b, std::size_t) { return std::size_t{0} * (b != nullptr); }};
  streaming.sink = [](std::string_view) {};
  streaming.progress = [](const TransferProgress&) {};
  client.stream("POST", "up", {{"Content-Type", "multipart/form-data; boundary=b"}}, streaming);
  const HttpRequest& sent = fake.requests().at(0);
  EXPECT_EQ(sent.source->size, 3u);
  EXPECT_TRUE(sent.sink && sent.progress);
  // The source takes the place of the body string, so the request must not have both.
  EXPECT_FALSE(sent.body.has_value());
  // With a streamed body the caller's type must arrive unchanged, boundary included, and not be
  // replaced by the JSON type.
  EXPECT_EQ(headerOf(sent, "Content-Type"), "multipart/form-data; boundary=b");
}

TEST_F(ClientTest, AnonymousRedirectsCarryNoAuthorization) {
  Client anonymous{kBase, "", fake.transport()};
  fake.expect("GET", kBase + "/a").reply(302, "", {{"Location", kBase + "/b"}});
  // No reply is given here, so the test leans on the fake's default answer, which must not be a
  // redirect.
  fake.expect("GET", kBase + "/b");
  anonymous.send("GET", "a");
  for (const auto& request : fake.requests()) EXPECT_EQ(headerOf(request, "Authorization"), std::nullopt);
}

// ---- a token still being looked up --------------------------------------------------------

class PendingTokenTest : public ClientTest {
 protected:
  // The client gets its half of the promise before any test fulfils it, so it starts without
  // knowing its token. Both members exist by then, as they are built before the constructor body
  // runs.
  PendingTokenTest() { pending.setPendingToken(grant.get_future().share()); }
  // A test must set a value or an exception here before its first request, which needs the
  // outcome.
  std::promise<TokenGrant> grant;
  Client pending{kBase, "", fake.transport()};
};

// A token stored for the host the API root redirects to belongs to that host: the requests go
// there, and the host that redirected never sees it (not even the one opened meanwhile).
TEST_F(PendingTokenTest, TokenAndItsHostArriveWithTheFirstRequest) {
  // The grant carries the token and the host it belongs to, and that host differs from the one the
  // client was made with.
  grant.set_value({kToken, "code.example"});
  fake.expect("GET", "https://code.example/api/v1/a");
  // The move replaces the host only: the /api/v1 root and the query string stay as they were.
  fake.expect("GET", "https://code.example/api/v1/b?x=1");
  pending.send("GET", "a");
  pending.send("GET", "b?x=1");
  for (const auto& request : fake.requests()) EXPECT_EQ(headerOf(request, "Authorization"), kAuth);
}

// Passes the grant in directly, without a future. An empty host, or the client's own in any letter
// case, leaves the base address alone; code.example replaces forge.example in it.
TEST_F(ClientTest, GrantedTokenMovesTheClientOnlyToAnotherHost) {
  const struct {
    std::string host, url;
  } cases[] = {
      {"", kBase + "/a"},                                   // vorl.token: no host of its own
      {"forge.example", kBase + "/a"},                      // the client's own host
      {"FORGE.example", kBase + "/a"},                      // in any letter case
      {"code.example", "https://code.example/api/v1/a"},  // the redirect host's
  };
  for (const auto& c : cases) {
    // A fresh fake and client per case, because a grant can move the client to another host and
    // would carry over into the next case.
    FakeTransport f;
    Client moved{kBase, "", f.transport()};
    moved.grant({kToken, c.host});
    f.expect("GET", c.url);
    moved.send("GET", "a");
    ASSERT_EQ(f.requests().size(), 1u) << c.host;
    EXPECT_EQ(headerOf(f.requests()[0], "Authorization"), kAuth) << c.host;
    f.verify();
  }
}

TEST_F(PendingTokenTest, FailedLookUpFailsEveryRequestUnsent) {
  // A shared future rethrows its stored exception each time it is asked, so one failed look-up can
  // answer many calls.
  grant.set_exception(std::make_exception_ptr(base::Error("getting credentials: none")));
  EXPECT_EQ(errorOf([&] { pending.awaitToken(); }), "getting credentials: none");
  EXPECT_EQ(errorOf([&] { pending.send("GET", "a"); }), "getting credentials: none");
  // Repeated on purpose: the second request must fail like the first and not go out without a
  // token.
  EXPECT_EQ(errorOf([&] { pending.send("GET", "a"); }), "getting credentials: none");
  EXPECT_TRUE(fake.requests().empty());
}

// Setting the output stream alone prints nothing; the Debug flag has to be on as well.
TEST_F(ClientTest, DebugIsQuietWhenOff) {
  client.DebugOut = &debug;
  fake.expect("GET", kBase + "/a");
  client.send("GET", "a");
  EXPECT_EQ(debug.str(), "");
}

// The byte 0xff can't occur in UTF-8, so the JSON library refuses to write the string, and the
// error must come before the transport is used.
TEST_F(ClientTest, UnencodableBodyIsNeverSent) {
  std::string message = errorOf([&] { client.send("POST", "a", nlohmann::json{{"title", "\xff"}}); });
  // Only the prefix is compared, since the rest is the JSON library's own wording.
  EXPECT_EQ(message.rfind("marshaling body: ", 0), 0u) << message;
  EXPECT_TRUE(fake.requests().empty());
}

// The caller sees the transport's text with no prefix added.
TEST_F(ClientTest, TransportErrorsPassUnchanged) {
  fake.expect("GET", kBase + "/a").fail("Could not resolve host: forge.example");
  EXPECT_EQ(errorOf([&] { client.send("GET", "a"); }), "Could not resolve host: forge.example");
}

TEST_F(ClientTest, SetTimeoutReachesTheTransport) {
  client.setTimeout(std::chrono::seconds(5));
  EXPECT_EQ(fake.timeout(), std::chrono::milliseconds(5000));
}

// ---- reading answers ---------------------------------------------------------------------

struct StatusCase {
  std::string name;
  HttpResponse response;
  // The complete text of the expected error; hints and cut marks are part of it.
  std::string error;
};

class StatusErrorTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusErrorTest, CarriesStatusAndServerMessage) {
  // Every case has to throw, also the 304 and the 200 whose body broke off.
  EXPECT_EQ(errorOf([&] { checkedBody(GetParam().response); }), GetParam().error);
}

// With the reason left empty, the errors expected below show the standard phrase for the code; a
// given reason such as "Upstream Gone" is shown in its place.
HttpResponse answer(int status, std::string body, std::string reason = "") {
  HttpResponse response;
  response.status = status;
  response.reason = std::move(reason);
  response.body = std::move(body);
  return response;
}

// Its case starts with a plain <p>, so the header is what marks it as a page.
HttpResponse htmlAnswer(int status, std::string body) {
  HttpResponse response = answer(status, std::move(body));
  response.headers.emplace_back("Content-Type", "text/html; charset=utf-8");
  return response;
}

// Imitates a transfer that delivered a status and then broke: the body is unfinished JSON, and
// bodyError says why.
HttpResponse cutShort(int status, std::string error) {
  HttpResponse response = answer(status, "{\"id\":");
  response.bodyError = std::move(error);
  return response;
}

// Long texts are cut to 200 characters and followed by a byte count of the text before trimming:
// 300 x and a line break give 301, and the two-line body gives 26. For a JSON message the count is
// that of the message, 250, not of the body. The empty 401 has two spaces because its hint follows
// an empty message. A transfer error outranks the status, so the broken 500 reports the reading
// failure alone.
INSTANTIATE_TEST_SUITE_P(
    Statuses, StatusErrorTest,
    ::testing::Values(
        StatusCase{"JsonMessage", answer(404, R"({"message":"issue not found","url":"https://x"})"),
                   "404 Not Found: issue not found"},
        StatusCase{"ShortBodyTrimmed", answer(500, " Oops \n"), "500 Internal Server Error: Oops"},
        StatusCase{"HtmlPageIsNamedNotShown", answer(500, "<html><body>Oops</body></html>\n"),
                   "500 Internal Server Error (the server answered with an HTML page)"},
        StatusCase{"EmptyUnauthorized", answer(401, ""),
                   "401 Unauthorized:  (token missing or invalid; check `git config vorl.token` or your git "
                   "credential helper)"},
        StatusCase{"Forbidden", answer(403, R"({"message":"token lacks scope write:issue"})"),
                   "403 Forbidden: token lacks scope write:issue (token may lack required "
                   "scopes; check User Settings → Applications in Forgejo)"},
        StatusCase{"EmptyMessageMember", answer(422, R"({"message":""})"),
                   R"(422 Unprocessable Entity: {"message":""})"},
        StatusCase{"MessageNotAString", answer(409, R"({"message":7})"), R"(409 Conflict: {"message":7})"},
        StatusCase{"MessageOtherCase", answer(409, R"({"Message":"exists"})"), "409 Conflict: exists"},
        StatusCase{"JsonArray", answer(400, R"(["message"])"), R"(400 Bad Request: ["message"])"},
        StatusCase{"ServerReason", answer(502, "down", "Upstream Gone"), "502 Upstream Gone: down"},
        StatusCase{"HtmlDocumentIsNamedNotShown",
                   answer(502, "\n<!DOCTYPE html>\n<html><head><TITLE> 502 Bad Gateway </TITLE></head>\n<body>x</body>"),
                   "502 Bad Gateway (the server answered with an HTML page)"},
        StatusCase{"HtmlByContentType", htmlAnswer(404, "<p>no such page</p>"),
                   "404 Not Found (the server answered with an HTML page)"},
        StatusCase{"LongTextIsCut", answer(500, std::string(300, 'x') + "\n"),
                   "500 Internal Server Error: " + std::string(200, 'x') + "\u2026 (301 bytes)"},
        StatusCase{"ManyLinesShowTheFirst", answer(500, "\n  first line\nsecond line\n"),
                   "500 Internal Server Error: first line\u2026 (26 bytes)"},
        StatusCase{"LongMessageIsCut", answer(422, R"({"message":")" + std::string(250, 'm') + R"("})"),
                   "422 Unprocessable Entity: " + std::string(200, 'm') + "\u2026 (250 bytes)"},
        StatusCase{"Redirect", answer(304, ""), "304 Not Modified: "},
        StatusCase{"BodyCutShort", cutShort(200, "transfer closed with 7 bytes remaining to read"),
                   "reading response: transfer closed with 7 bytes remaining to read"},
        StatusCase{"BodyCutShortOnError", cutShort(500, "Connection reset by peer"),
                   "reading response: Connection reset by peer"}),
    [](const auto& info) { return info.param.name; });

// The whole 2xx range counts as success, up to 299, and an empty body is no error at this level.
TEST(CheckedBodyTest, SuccessReturnsTheBytes) {
  EXPECT_EQ(checkedBody(answer(200, "[1]")), "[1]");
  EXPECT_EQ(checkedBody(answer(201, "")), "");
  EXPECT_EQ(checkedBody(answer(299, "x")), "x");
}

// Empty text isn't valid JSON, so this case has to be caught before parsing; a 204 then yields a
// default record or an empty list.
TEST(ResultTest, EmptyBodyIsTheZeroRecord) {
  EXPECT_EQ(Result<Issue>(answer(204, "")), Issue{});
  EXPECT_EQ(Result<std::vector<Label>>(answer(200, "")), std::vector<Label>{});
}

TEST(ResultTest, DecodesRecords) {
  auto labels = Result<std::vector<Label>>(answer(200, R"([{"id":4,"name":"bug","color":"ee0701"}])"));
  // The answer has no description, so the last field stays empty.
  EXPECT_EQ(labels, (std::vector<Label>{{4, "bug", "ee0701", ""}}));
}

TEST(ResultTest, DecodeFailureIsWrapped) {
  std::string message = errorOf([] { Result<Issue>(answer(200, R"({"number":"seven"})")); });
  // The prefix tells a bad answer from a failed request, and the rest is the decoder's own
  // message.
  EXPECT_EQ(message, R"(unmarshaling response: member "number" of Issue: cannot decode string into integer)");
}

// The error body is valid JSON too, so without the status check first the server's message could
// be lost in decoding.
TEST(ResultTest, StatusErrorComesBeforeDecoding) {
  EXPECT_EQ(errorOf([] { Result<Issue>(answer(404, R"({"message":"nope"})")); }), "404 Not Found: nope");
}

// ---- fetching ----------------------------------------------------------------------------

TEST_F(ClientTest, FetchSendsTheRequestAndDecodesTheAnswer) {
  // The keys are expected in sorted order, "color" before "name", although the request below is
  // built the other way round.
  fake.expect("POST", kBase + "/repos/alice/tool/labels")
      .body(R"({"color":"00aabb","name":"ui"})")
      .reply(201, R"({"id":8,"name":"ui","color":"00aabb"})");
  fake.expect("GET", kBase + "/repos/alice/tool/assignees")
      .noBody()
      .reply(200, R"([{"login":"bob","full_name":"Bob B"}])");
  const Request create{"POST", "repos/alice/tool/labels", nlohmann::json{{"name", "ui"}, {"color", "00aabb"}}};
  EXPECT_EQ(fetch<Label>(client, create), (Label{8, "ui", "00aabb", ""}));
  // nullopt means no body at all, which the noBody() above checks.
  EXPECT_EQ(fetch<std::vector<User>>(client, {"GET", "repos/alice/tool/assignees", std::nullopt}),
            (std::vector<User>{{"bob", "Bob B"}}));
}

// "ignored" isn't JSON, so this path must not decode; a call that needs only the status uses
// checkedBody directly, and a 404 still becomes an error.
TEST_F(ClientTest, AnAnswerCheckedForItsStatusOnlyMayCarryAnyBody) {
  fake.expect("DELETE", kBase + "/repos/alice/tool/labels/4").reply(204, "ignored");
  fake.expect("DELETE", kBase + "/repos/alice/tool/milestones/5").reply(404, R"({"message":"milestone not found"})");
  EXPECT_EQ(checkedBody(client.send({"DELETE", "repos/alice/tool/labels/4", std::nullopt})), "ignored");
  EXPECT_EQ(errorOf([&] { checkedBody(client.send({"DELETE", "repos/alice/tool/milestones/5", std::nullopt})); }),
            "404 Not Found: milestone not found");
}

}  // namespace
}  // namespace vorl::api
