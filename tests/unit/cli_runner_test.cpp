#include "cli/runner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/validators.h"
#include "error_of.h"
#include "fake_transport.h"

namespace vorl::cli {
namespace {

using vorl::testing::errorOf;

TEST(CheckedNumber, DigitsOnlyAndSentAsTyped) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"7", "7"},
      {"007", "007"},
      {"..", "invalid issue number: parsing \"..\": invalid syntax"},
      {"1/../..", "invalid issue number: parsing \"1/../..\": invalid syntax"},
      {"-1", "invalid issue number: parsing \"-1\": invalid syntax"},
      {"+1", "invalid issue number: parsing \"+1\": invalid syntax"},
      {"", "invalid issue number: parsing \"\": invalid syntax"},
      {" 1", "invalid issue number: parsing \" 1\": invalid syntax"},
      {"99999999999999999999", "invalid issue number: parsing \"99999999999999999999\": value out of range"},
  };
  for (const auto& c : cases) {
    std::string got;
    const std::string error = errorOf([&] { got = checkedNumber(c.in, "issue number"); });
    EXPECT_EQ(error == "(no error)" ? got : error, c.want) << c.in;
  }
  EXPECT_EQ(errorOf([] { numberArg("comment id")("x"); }), "invalid comment id: parsing \"x\": invalid syntax");
}

// The --json rule of fetch-and-show commands, run against a scripted server.
class FetchAndShowTest : public ::testing::Test {
 protected:
  std::string run(bool json, int status, const std::string& body) {
    session_.global.json = json;
    command_.setOut(out_);
    Context ctx(session_, command_);
    fake_.expect("GET", "https://forge.example/api/v1/x").reply(status, body);
    api::Client client("https://forge.example/api/v1", "", "", "", fake_.transport());
    return errorOf([&] {
      fetchAndShow<api::Label>(ctx, client, api::Request{"GET", "x", std::nullopt},
                               [&](const api::Label& label) { ctx.out() << "label " << label.Name << "\n"; });
    });
  }
  vorl::testing::FakeTransport fake_;
  Session session_;
  cmd::Command command_{"vorl", ""};
  std::ostringstream out_;
};

TEST_F(FetchAndShowTest, TextRendersTheDecodedRecord) {
  EXPECT_EQ(run(false, 200, R"({"name":"bug","color":"ee0701"})"), "(no error)");
  EXPECT_EQ(out_.str(), "label bug\n");
}

TEST_F(FetchAndShowTest, JsonPrintsTheAnswerAsSent) {
  EXPECT_EQ(run(true, 200, R"({"name":"bug","extra":1.50})"), "(no error)");
  EXPECT_EQ(out_.str(), "{\n  \"name\": \"bug\",\n  \"extra\": 1.50\n}\n");
}

TEST_F(FetchAndShowTest, ErrorsPrintNothingInEitherMode) {
  EXPECT_EQ(run(true, 404, R"({"message":"gone"})"), "404 Not Found: gone");
  EXPECT_EQ(run(false, 200, R"({"name":7})"),
            "unmarshaling response: member \"name\" of Label: cannot decode number into string");
  EXPECT_EQ(out_.str(), "");
}

}  // namespace
}  // namespace vorl::cli
