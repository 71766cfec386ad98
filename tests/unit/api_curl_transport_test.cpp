/*
 * Sends requests through the libcurl transport to a server on the loopback interface and checks
 * both ends: the raw text that arrived and the response handed back. A test scripts the server's
 * answers as raw HTTP, builds its addresses with server.url(), sends, and then reads what the
 * server recorded. The streaming tests swap the body string for source, sink and progress
 * callbacks. The last tests use addresses that can't be reached or used, to pin the error texts.
 * Proxy variables are cleared before the tests start, and only the proxy test sets them again.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "api/curl_transport.h"
#include "base/error.h"
#include "env_var.h"
#include "fake_transport.h"
#include "loopback_server.h"

namespace vorl::api {
namespace {

// The loopback server is reached directly, whatever proxy the machine's environment names.
const bool kProxiesCleared = [] {
  // Both spellings are cleared because libcurl looks at lower and upper case names for most of
  // them.
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    ::unsetenv(name);
  }
  // The value has no use of its own; it lets the loop run as the initialiser of a constant.
  return true;
}();

using testing::LoopbackServer;

std::string gzipped(const std::string& text) {
  z_stream z{};
  // Window bits of 31 are 15 for the largest window plus 16, which asks zlib for a gzip wrapper in
  // place of its own format.
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  // The spare 64 bytes leave room for the gzip header and trailer, since a very short text can
  // grow when packed. The single deflate call below needs all its output to fit, so keep this
  // helper to short texts.
  std::string out(text.size() + 64, '\0');
  // zlib declares its input pointer without const but only reads from it.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  // Drops the unused rest of the buffer, which would otherwise count in the Content-Length.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Each extra header must bring its own \r\n, because the blank line that ends the headers is added
// right after them.
std::string ok(const std::string& body, const std::string& extraHeaders = "") {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders +
         "\r\n" + body;
}

struct WireCase {
  std::string name;
  HttpRequest request;               // url holds only the path; the server's address is put in front
  std::vector<std::string> present;  // texts the raw request must contain
  std::vector<std::string> absent;   // texts it must not contain
};

class CurlWireTest : public ::testing::TestWithParam<WireCase> {};

// Compares raw text, so headers that libcurl adds by itself are caught as well as those the
// request asked for.
TEST_P(CurlWireTest, SendsRequestAsGiven) {
  const WireCase& c = GetParam();
  LoopbackServer server({{ok("{}")}});
  HttpRequest request = c.request;
  // Works on a copy because the parameter is const and the port is known only once the server
  // runs.
  request.url = server.url(request.url);
  HttpResponse response = newCurlTransport()->send(request);
  EXPECT_EQ(response.status, 200);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  for (const auto& text : c.present)
    EXPECT_NE(requests[0].find(text), std::string::npos) << text << "\n" << requests[0];
  // The search covers the entire request, body included, so an absent text must not turn up in the
  // payload either.
  for (const auto& text : c.absent)
    EXPECT_EQ(requests[0].find(text), std::string::npos) << text << "\n" << requests[0];
}

const HeaderList kJsonHeaders{{"Content-Type", "application/json"}, {"Accept", "application/json"}};

// Lengths are those of the body text: {"a":1} is 7 bytes and {"content":"+1"} is 16. A POST
// without a body still says Content-Length: 0, while GET, HEAD and DELETE without one send no
// length. "Expect" and the form content type are listed as absent because libcurl can add them to
// a POST unasked.
INSTANTIATE_TEST_SUITE_P(
    Methods, CurlWireTest,
    ::testing::Values(
        WireCase{
            "Get",
            {"GET", "/api/v1/x?a=1", {{"Accept", "application/json"}}, std::nullopt},
            {"GET /api/v1/x?a=1 HTTP/1.1\r\n", "\r\nAccept: application/json\r\n", "\r\nAccept-Encoding: "},
            {"Content-Type", "Content-Length", "Expect"}},
        WireCase{"PostWithBody",
                 {"POST", "/p", kJsonHeaders, R"({"a":1})"},
                 {"POST /p HTTP/1.1\r\n", "\r\nContent-Type: application/json\r\n",
                  "\r\nContent-Length: 7\r\n", "\r\n\r\n{\"a\":1}"},
                 {"Expect", "x-www-form-urlencoded"}},
        WireCase{"PostWithoutBody",
                 {"POST", "/p", {{"Accept", "application/json"}}, std::nullopt},
                 {"POST /p HTTP/1.1\r\n", "\r\nContent-Length: 0\r\n"},
                 {"Content-Type"}},
        WireCase{"PatchWithBody",
                 {"PATCH", "/p", kJsonHeaders, "{}"},
                 {"PATCH /p HTTP/1.1\r\n", "\r\nContent-Length: 2\r\n\r\n{}"},
                 {}},
        WireCase{"PutWithBody",
                 {"PUT", "/p", kJsonHeaders, "[]"},
                 {"PUT /p HTTP/1.1\r\n", "\r\nContent-Length: 2\r\n\r\n[]"},
                 {}},
        WireCase{"DeleteWithBody",
                 {"DELETE", "/p", kJsonHeaders, R"({"content":"+1"})"},
                 {"DELETE /p HTTP/1.1\r\n", "\r\nContent-Length: 16\r\n"},
                 {}},
        WireCase{"DeleteWithoutBody",
                 {"DELETE", "/p", {{"Authorization", "token t"}}, std::nullopt},
                 {"DELETE /p HTTP/1.1\r\n", "\r\nAuthorization: token t\r\n"},
                 {"Content-Length", "Content-Type"}},
        WireCase{"Head", {"HEAD", "/p", {}, std::nullopt}, {"HEAD /p HTTP/1.1\r\n"}, {"Content-Length"}}),
    [](const auto& info) { return info.param.name; });

// An error status is an ordinary response at this level, not an exception. The reason is the
// server's own word, "Nope", and header names are found in any letter case.
TEST(CurlTransportTest, ReadsStatusReasonHeadersAndBody) {
  LoopbackServer server({{"HTTP/1.1 404 Nope\r\nContent-Length: 5\r\nX-Total-Count: 12\r\n\r\nhello"}});
  HttpResponse response = newCurlTransport()->send({"GET", server.url("/x"), {}, std::nullopt});
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.reason, "Nope");
  EXPECT_EQ(response.protocol, "HTTP/1.1");
  EXPECT_EQ(response.statusText(), "404 Nope");
  EXPECT_EQ(response.header("x-total-count"), "12");
  EXPECT_EQ(response.body, "hello");
  EXPECT_FALSE(response.bodyError.has_value());
}

TEST(CurlTransportTest, KeepsTheProtocolOfTheFinalStatusLine) {
  // An HTTP/1.0 answer after an interim one: the final line's protocol is the one reported.
  LoopbackServer server({{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"}});
  HttpResponse response = newCurlTransport()->send({"GET", server.url("/x"), {}, std::nullopt});
  // The interim 100 must not be taken for the result.
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.protocol, "HTTP/1.0");
}

// Following is left to the caller, so that it can decide about the token for each target; the
// second scripted answer must stay unused.
TEST(CurlTransportTest, HandsRedirectsBack) {
  LoopbackServer server({{"HTTP/1.1 302 Found\r\nLocation: /y\r\nContent-Length: 0\r\n\r\n"}, {ok("y")}});
  HttpResponse response = newCurlTransport()->send({"GET", server.url("/x"), {}, std::nullopt});
  EXPECT_EQ(response.status, 302);
  EXPECT_EQ(response.header("Location"), "/y");
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(CurlTransportTest, ReusesOneConnection) {
  LoopbackServer server({{ok("one")}, {ok("two")}});
  // One transport for both requests, as the open connection is kept with it; a new one per request
  // would connect twice.
  auto transport = newCurlTransport();
  EXPECT_EQ(transport->send({"GET", server.url("/1"), {}, std::nullopt}).body, "one");
  EXPECT_EQ(transport->send({"POST", server.url("/2"), kJsonHeaders, "{}"}).body, "two");
  EXPECT_EQ(server.connections(), 1);
}

TEST(CurlTransportTest, DecodesGzipBodies) {
  std::string packed = gzipped(R"([{"id":1}])");
  // ok() counts the packed bytes, as Content-Length describes what is on the wire, while the
  // caller gets the unpacked text.
  LoopbackServer server({{ok(packed, "Content-Encoding: gzip\r\n")}});
  EXPECT_EQ(newCurlTransport()->send({"GET", server.url("/x"), {}, std::nullopt}).body, R"([{"id":1}])");
}

TEST(CurlTransportTest, BodyCutShortIsABodyErrorNotAFailure) {
  // Ten bytes are promised and three sent before the connection ends, which leaves the 7 in the
  // message. The status had already arrived, so send returns a response and doesn't throw.
  LoopbackServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true}});
  HttpResponse response = newCurlTransport()->send({"GET", server.url("/x"), {}, std::nullopt});
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.bodyError, "transfer closed with 7 bytes remaining to read");
}

/// A body of `size` bytes made on demand (byte i is 'a' + i % 26), counting its reads.
BodySource patternSource(std::uint64_t size, int* reads = nullptr) {
  // Each byte depends on its offset alone, so the content is the same however the transport
  // divides its reads. The counter is held by pointer and must outlive the source.
  return {size, [reads](std::uint64_t offset, char* buffer, std::size_t count) {
            if (reads != nullptr) ++*reads;
            for (std::size_t i = 0; i < count; ++i) buffer[i] = static_cast<char>('a' + (offset + i) % 26);
            return count;
          }};
}

TEST(CurlTransportStreams, SendsASourcedBodyWithItsLengthAndReportsProgress) {
  LoopbackServer server({{ok("{}")}});
  int reads = 0;
  TransferProgress last;
  HttpRequest request{"POST", server.url("/up"), {{"Content-Type", "application/octet-stream"}}, std::nullopt};
  request.source = patternSource(300000, &reads);
  // Each report overwrites the one before, so the checks below see the final one, which has to
  // show the full size.
  request.progress = [&](const TransferProgress& p) { last = p; };
  EXPECT_EQ(newCurlTransport()->send(request).status, 200);
  const std::string raw = server.requests().at(0);
  EXPECT_NE(raw.find("\r\nContent-Length: 300000\r\n"), std::string::npos) << raw.substr(0, 300);
  // Skips the four bytes of the blank line that ends the headers.
  const std::string body = raw.substr(raw.find("\r\n\r\n") + 4);
  ASSERT_EQ(body.size(), 300000u);
  EXPECT_EQ(body.substr(0, 3), "abc");
  // 299999 % 26 is 11, so the last byte is 'l'; a piece read at a wrong offset would shift the
  // pattern.
  EXPECT_EQ(body[299999], static_cast<char>('a' + 299999 % 26));
  EXPECT_GT(reads, 1);  // in pieces, never all at once
  EXPECT_EQ(last.sent, 300000u);
  EXPECT_EQ(last.sendTotal, 300000u);
}

TEST(CurlTransportStreams, SinkTakesOnlyASuccessfulBody) {
  const std::string big(200000, 'x');
  LoopbackServer server({{ok(big)}, {"HTTP/1.1 404 Not Found\r\nContent-Length: 18\r\n\r\n{\"message\":\"gone\"}"}});
  auto transport = newCurlTransport();
  std::string sunk;
  int pieces = 0;
  TransferProgress last;
  HttpRequest request{"GET", server.url("/f"), {}, std::nullopt};
  // The view is copied at once, so nothing depends on how long the transport keeps its buffer.
  request.sink = [&](std::string_view bytes) {
    sunk.append(bytes);
    ++pieces;
  };
  request.progress = [&](const TransferProgress& p) { last = p; };
  HttpResponse good = transport->send(request);
  EXPECT_EQ(good.status, 200);
  // Bytes go either to the sink or to the body, so a large download isn't held in memory a second
  // time.
  EXPECT_TRUE(good.body.empty());
  EXPECT_EQ(sunk, big);
  EXPECT_GT(pieces, 1);
  EXPECT_EQ(last.received, big.size());
  EXPECT_EQ(last.receiveTotal, big.size());
  // Emptied so that the last check sees only what the second request delivered.
  sunk.clear();
  request.url = server.url("/g");
  HttpResponse missing = transport->send(request);
  EXPECT_EQ(missing.status, 404);
  // An error answer bypasses the sink and lands in the body; otherwise the server's message would
  // end up in the file being downloaded.
  EXPECT_EQ(missing.body, R"({"message":"gone"})");
  EXPECT_TRUE(sunk.empty());
}

TEST(CurlTransportStreams, AFailingPartEndsTheTransferWithItsOwnError) {
  LoopbackServer server({{ok(std::string(100000, 'x'))}, {ok("{}")}});
  auto transport = newCurlTransport();
  HttpRequest download{"GET", server.url("/f"), {}, std::nullopt};
  // The exception starts inside a callback that libcurl calls, yet the caller must see this very
  // text and not curl's general write error.
  download.sink = [](std::string_view) { throw base::Error("write /d/f: No space left on device"); };
  EXPECT_EQ(testing::errorOf([&] { transport->send(download); }), "write /d/f: No space left on device");

  LoopbackServer other({{ok("{}")}});
  HttpRequest upload{"POST", other.url("/up"), {}, std::nullopt};
  // Fails on the first read although 10 bytes were announced, which covers the same rule for
  // uploads.
  upload.source = BodySource{10, [](std::uint64_t, char*, std::size_t) -> std::size_t {
                               throw base::Error("read f: Input/output error");
                             }};
  EXPECT_EQ(testing::errorOf([&] { transport->send(upload); }), "read f: Input/output error");
}

// With a sink the three bytes that came have already been handed over, so the caller must look at
// bodyError before it treats the result as complete.
TEST(CurlTransportStreams, ABodyCutShortIsABodyErrorAfterWhatArrived) {
  LoopbackServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true}});
  std::string sunk;
  HttpRequest request{"GET", server.url("/f"), {}, std::nullopt};
  request.sink = [&](std::string_view bytes) { sunk.append(bytes); };
  HttpResponse response = newCurlTransport()->send(request);
  EXPECT_EQ(sunk, "abc");
  EXPECT_EQ(response.bodyError, "transfer closed with 7 bytes remaining to read");
}

TEST(CurlTransportTest, LateHeadersGoOutWithTheRequest) {
  LoopbackServer server({{ok("{}")}});
  const HttpRequest request{"GET", server.url("/x"), {}, std::nullopt};
  // Called by the transport during the send, so a header whose value is still being worked out
  // needn't delay connecting.
  const auto late = [] { return HeaderList{{"Authorization", "token late"}}; };
  EXPECT_EQ(newCurlTransport()->sendWithLateHeaders(request, late).status, 200);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_NE(server.requests()[0].find("\r\nAuthorization: token late\r\n"), std::string::npos);
}

TEST(CurlTransportTest, FailingLateHeadersSendNothingOnTheOpenedConnection) {
  LoopbackServer server({{ok("{}")}});
  const HttpRequest request{"GET", server.url("/x"), {}, std::nullopt};
  // The return type is spelled out because a body that only throws would make the lambda return
  // void.
  const auto late = []() -> HeaderList { throw base::Error("getting credentials: none"); };
  EXPECT_EQ(testing::errorOf([&] { newCurlTransport()->sendWithLateHeaders(request, late); }),
            "getting credentials: none");
  // The server may count the connection a little after the client fails, so this waits in steps of
  // 10 ms, for 5 seconds at most.
  for (int waited = 0; waited < 5000 && server.connections() == 0; waited += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(server.connections(), 1);  // connected before asking
  // Connecting early must not put any part of the request on the wire.
  EXPECT_TRUE(server.requests().empty());
}

std::string sendError(const std::string& url) {
  return testing::errorOf([&] { newCurlTransport()->send({"GET", url, {}, std::nullopt}); });
}

TEST(CurlTransportTest, RejectsAddressesItCannotUse) {
  EXPECT_EQ(sendError("/api/v1/x"), "URL using bad/illegal format or missing URL: Bad scheme");
  // libcurl would by default guess a scheme for such an address; here it has to be refused like
  // the relative path.
  EXPECT_EQ(sendError("forge.example/api/v1"), "URL using bad/illegal format or missing URL: Bad scheme");
  EXPECT_EQ(sendError("ftp://forge.example/x"), "Protocol \"ftp\" not supported or disabled in libcurl");
}

TEST(CurlTransportTest, ConnectionFailureNamesTheServerAndTheProxy) {
  int port;
  {
    // The server lives just long enough to learn a port number; once the block ends nothing
    // listens there, so connecting fails quickly.
    LoopbackServer server({});
    port = std::stoi(server.url("").substr(17));
  }
  const std::string closed = "127.0.0.1:" + std::to_string(port);
  {
    const EnvVar http("http_proxy", std::nullopt), all("all_proxy", std::nullopt), upper("ALL_PROXY", std::nullopt);
    EXPECT_EQ(sendError("http://" + closed + "/x"), "connecting to " + closed + ": Couldn't connect to server");
  }
  // Through a proxy, the proxy's address is the one that failed; the server is still named.
  const EnvVar proxy("https_proxy", "http://" + closed), none("no_proxy", std::nullopt), noneUpper("NO_PROXY", std::nullopt);
  // The server appears without a port because its address gives none; in the last check the
  // address has :1, and so does the message.
  EXPECT_EQ(sendError("https://forge.test/x"),
            "connecting to forge.test (through proxy " + closed + "): Couldn't connect to server");
  // The entry ".test" covers forge.test, also with a space after the comma, so the proxy is
  // skipped. The error is then a failed name look-up, as .test is reserved and doesn't resolve in
  // public DNS.
  const EnvVar exempt("no_proxy", "example.org, .test");
  EXPECT_EQ(sendError("https://forge.test:1/x"), "connecting to forge.test:1: Couldn't resolve host name");
}

}  // namespace
}  // namespace vorl::api
