#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "api/curl_transport.h"
#include "base/error.h"
#include "fake_transport.h"
#include "loopback_server.h"

namespace vorl::api {
namespace {

// The loopback server is reached directly, whatever proxy the machine's environment names.
const bool kProxiesCleared = [] {
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    ::unsetenv(name);
  }
  return true;
}();

using testing::LoopbackServer;

std::string gzipped(const std::string& text) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  std::string out(text.size() + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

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

TEST_P(CurlWireTest, SendsRequestAsGiven) {
  const WireCase& c = GetParam();
  LoopbackServer server({{ok("{}")}});
  HttpRequest request = c.request;
  request.url = server.url(request.url);
  HttpResponse response = newCurlTransport()->send(request);
  EXPECT_EQ(response.status, 200);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  for (const auto& text : c.present)
    EXPECT_NE(requests[0].find(text), std::string::npos) << text << "\n" << requests[0];
  for (const auto& text : c.absent)
    EXPECT_EQ(requests[0].find(text), std::string::npos) << text << "\n" << requests[0];
}

const HeaderList kJsonHeaders{{"Content-Type", "application/json"}, {"Accept", "application/json"}};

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
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.protocol, "HTTP/1.0");
}

TEST(CurlTransportTest, HandsRedirectsBack) {
  LoopbackServer server({{"HTTP/1.1 302 Found\r\nLocation: /y\r\nContent-Length: 0\r\n\r\n"}, {ok("y")}});
  HttpResponse response = newCurlTransport()->send({"GET", server.url("/x"), {}, std::nullopt});
  EXPECT_EQ(response.status, 302);
  EXPECT_EQ(response.header("Location"), "/y");
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(CurlTransportTest, ReusesOneConnection) {
  LoopbackServer server({{ok("one")}, {ok("two")}});
  auto transport = newCurlTransport();
  EXPECT_EQ(transport->send({"GET", server.url("/1"), {}, std::nullopt}).body, "one");
  EXPECT_EQ(transport->send({"POST", server.url("/2"), kJsonHeaders, "{}"}).body, "two");
  EXPECT_EQ(server.connections(), 1);
}

TEST(CurlTransportTest, DecodesGzipBodies) {
  std::string packed = gzipped(R"([{"id":1}])");
  LoopbackServer server({{ok(packed, "Content-Encoding: gzip\r\n")}});
  EXPECT_EQ(newCurlTransport()->send({"GET", server.url("/x"), {}, std::nullopt}).body, R"([{"id":1}])");
}

TEST(CurlTransportTest, BodyCutShortIsABodyErrorNotAFailure) {
  LoopbackServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true}});
  HttpResponse response = newCurlTransport()->send({"GET", server.url("/x"), {}, std::nullopt});
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.bodyError, "transfer closed with 7 bytes remaining to read");
}

TEST(CurlTransportTest, LateHeadersGoOutWithTheRequest) {
  LoopbackServer server({{ok("{}")}});
  const HttpRequest request{"GET", server.url("/x"), {}, std::nullopt};
  const auto late = [] { return HeaderList{{"Authorization", "token late"}}; };
  EXPECT_EQ(newCurlTransport()->sendWithLateHeaders(request, late).status, 200);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_NE(server.requests()[0].find("\r\nAuthorization: token late\r\n"), std::string::npos);
}

TEST(CurlTransportTest, FailingLateHeadersSendNothingOnTheOpenedConnection) {
  LoopbackServer server({{ok("{}")}});
  const HttpRequest request{"GET", server.url("/x"), {}, std::nullopt};
  const auto late = []() -> HeaderList { throw base::Error("getting credentials: none"); };
  EXPECT_EQ(testing::errorOf([&] { newCurlTransport()->sendWithLateHeaders(request, late); }),
            "getting credentials: none");
  for (int waited = 0; waited < 5000 && server.connections() == 0; waited += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(server.connections(), 1);  // connected before asking
  EXPECT_TRUE(server.requests().empty());
}

std::string sendError(const std::string& url) {
  return testing::errorOf([&] { newCurlTransport()->send({"GET", url, {}, std::nullopt}); });
}

TEST(CurlTransportTest, RejectsAddressesItCannotUse) {
  EXPECT_EQ(sendError("/api/v1/x"), "URL using bad/illegal format or missing URL: Bad scheme");
  EXPECT_EQ(sendError("forge.example/api/v1"), "URL using bad/illegal format or missing URL: Bad scheme");
  EXPECT_EQ(sendError("ftp://forge.example/x"), "Protocol \"ftp\" not supported or disabled in libcurl");
}

TEST(CurlTransportTest, ConnectionFailureUsesCurlsWords) {
  int port;
  {
    LoopbackServer server({});
    port = std::stoi(server.url("").substr(17));
  }
  std::string message = sendError("http://127.0.0.1:" + std::to_string(port) + "/x");
  EXPECT_EQ(message.rfind("Failed to connect to 127.0.0.1 port " + std::to_string(port), 0), 0u) << message;
}

}  // namespace
}  // namespace vorl::api
