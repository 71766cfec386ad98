#include "cli/api/fields.h"

#include <gtest/gtest.h>

#include "error_of.h"

namespace vorl::cli {
namespace {

TEST(TypedFieldValue, TypesKeywordsIntegersAndSources) {
  const auto read = [](const std::string& source) { return "<" + source + ">"; };
  const struct {
    std::string text;
    nlohmann::json want;
  } cases[] = {
      {"true", true},
      {"false", false},
      {"null", nullptr},
      {"42", 42},
      {"-7", -7},
      {"0", 0},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", "9223372036854775808"},  // out of range stays text
      {"007", "007"},
      {"+5", "+5"},
      {"-0", "-0"},
      {"1.5", "1.5"},
      {"True", "True"},
      {"", ""},
      {"@notes.md", "<notes.md>"},
      {"@-", "<->"},
      {"a=b", "a=b"},
  };
  for (const auto& c : cases) {
    const nlohmann::json got = typedFieldValue(c.text, read);
    EXPECT_EQ(got, c.want) << c.text;
    EXPECT_EQ(got.type(), c.want.type()) << c.text;
  }
}

TEST(SplitField, SplitsAtTheFirstEquals) {
  EXPECT_EQ(splitField("q=a=b"), (std::pair<std::string, std::string>{"q", "a=b"}));
  EXPECT_EQ(splitField("empty="), (std::pair<std::string, std::string>{"empty", ""}));
  EXPECT_EQ(errorOf([] { splitField("novalue"); }), "invalid field \"novalue\": want key=value");
  EXPECT_EQ(errorOf([] { splitField("=x"); }), "invalid field \"=x\": want key=value");
}

TEST(FieldObject, LaterKeysWinAndQueriesKeepOrder) {
  const std::vector<std::pair<std::string, nlohmann::json>> fields{
      {"b", "text"}, {"a", 1}, {"b", true}, {"c", nullptr}};
  EXPECT_EQ(fieldObject(fields).dump(), R"({"a":1,"b":true,"c":null})");
  EXPECT_EQ(fieldQuery(fields), (std::vector<std::pair<std::string, std::string>>{
                                    {"b", "text"}, {"a", "1"}, {"b", "true"}, {"c", "null"}}));
}

}  // namespace
}  // namespace vorl::cli
