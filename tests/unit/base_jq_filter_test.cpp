/*
 * Checks that jqFilter applies a jq expression to JSON text and prints one result per line, or
 * raises a readable error.
 */
#include "base/jq_filter.h"

#include <gtest/gtest.h>

#include "error_of.h"

namespace vorl::base {
namespace {

// A raw string keeps its own line break, so two titles print as three lines.
TEST(JqFilter, PrintsStringsRawAndOtherValuesCompact) {
  const std::string doc = R"([{"title":"Ünïcödé — ok","n":1,"tags":["a","b"]},{"title":"line\nbreak","n":2.5}])";
  const struct {
    std::string expression, want;
  } cases[] = {
      {".[].title", "Ünïcödé — ok\nline\nbreak\n"},
      {".[0]", "{\"title\":\"Ünïcödé — ok\",\"n\":1,\"tags\":[\"a\",\"b\"]}\n"},
      {".[].n", "1\n2.5\n"},
      {".[0].tags", "[\"a\",\"b\"]\n"},
      {"empty", ""},
      {".[5]", "null\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(jqFilter(c.expression, doc), c.want) << c.expression;
}

TEST(JqFilter, ReportsCompileAndRunTimeErrors) {
  EXPECT_TRUE(errorOf([] { jqFilter(".[", "[]"); }).starts_with("invalid --jq expression: syntax error"));
  EXPECT_EQ(errorOf([] { jqFilter(".a", "[1]"); }), "--jq: Cannot index array with string \"a\"");
  // An error value that is not a string is shown as compact JSON.
  EXPECT_EQ(errorOf([] { jqFilter("error({a: 1})", "null"); }), "--jq: {\"a\":1}");
}

}  // namespace
}  // namespace vorl::base
