/*
 * Feeds JSON text to the indenting, splitting and joining helpers and compares what comes back,
 * byte for byte, with the wanted text. indentJSON is checked first against literal tables of
 * valid, boundary and broken inputs. The two stream writers are then compared with indentJSON
 * itself, so a change to its layout is felt in their tests as well. Broken input is expected to
 * raise an Error whose exact wording is part of the contract.
 */
#include "base/json_indent.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/error.h"

namespace vorl::base {
namespace {

TEST(IndentJSON, KeepsTokensAsWritten) {
  const struct {
    const char* name;
    std::string in, want;
  } cases[] = {
      {"member order, duplicates and number text",
       R"({"b":1.50,"a":[1e3,-0,2E-7, 100000000000000000000001],"b":true})",
       "{\n  \"b\": 1.50,\n  \"a\": [\n    1e3,\n    -0,\n    2E-7,\n    100000000000000000000001\n  ],\n"
       "  \"b\": true\n}\n"},
      {"empty containers, nested and spaced",
       " { \"a\" : { } , \"b\" : [ ] , \"c\" : [ { } , [ \n ] ] } \n",
       "{\n  \"a\": {},\n  \"b\": [],\n  \"c\": [\n    {},\n    []\n  ]\n}\n"},
      {"deep nesting", R"([[{"x":[null,false]}]])",
       "[\n  [\n    {\n      \"x\": [\n        null,\n        false\n      ]\n    }\n  ]\n]\n"},
      {"escapes kept, html and line separators escaped",
       "\"<b>&\\u0026\\n\\\"\\/\xe2\x80\xa8\xe2\x80\xa9\xc3\xa9\\u00e9\"",
       "\"\\u003cb\\u003e\\u0026\\u0026\\n\\\"\\/\\u2028\\u2029\xc3\xa9\\u00e9\"\n"},
      {"bare scalar", " \t\r\n-12.5e+10 ", "-12.5e+10\n"},
      {"empty top-level object", "{}", "{}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(indentJSON(c.in), c.want) << c.name;
}

// The scanner looks at 16 or 8 bytes at once and the rest one by one: each special character
// at every place of a long string must be seen where it is.
TEST(IndentJSON, SeesSpecialCharactersAtEveryPlaceOfALongString) {
  const struct {
    std::string in, out;
  } specials[] = {
      {"<", "\\u003c"}, {">", "\\u003e"}, {"&", "\\u0026"}, {"\xe2\x80\xa8", "\\u2028"},
      {"\xe2\x80\xa9", "\\u2029"}, {"\xe2\x80\x99", "\xe2\x80\x99"}, {"\xc3\xa9", "\xc3\xa9"},
      {"\\n", "\\n"}, {"\\\"", "\\\""}, {"\\u00e9", "\\u00e9"}, {"\x7f", "\x7f"},
  };
  // The letters number 40 in every round: at 17 the special text follows 17 a's and precedes 23
  // b's. Moving it one byte at a time brings it to every offset within a 16-byte step.
  for (std::size_t at = 0; at <= 40; ++at) {
    const std::string before(at, 'a'), after(40 - at, 'b');
    for (const auto& s : specials) {
      // The letters around the special text are compared too, so one lost or doubled at a step's
      // edge also fails. \xe2\x80\x99 shares two leading bytes with the line separators and must
      // still pass unchanged.
      EXPECT_EQ(indentJSON("\"" + before + s.in + after + "\""), "\"" + before + s.out + after + "\"\n")
          << at << " " << s.in;
    }
    try {
      indentJSON("\"" + before + '\x1f' + after + "\"");
      ADD_FAILURE() << "no error for a control character at " << at;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "invalid character '\\x1f' in string literal") << at;
    }
  }
}

// Input that stops too early gets one message wherever it stops, while a wrong character is named
// with what was expected there. "01" fails after the value because 0 is already a whole number.
// The last row shows that one byte is named, not a character: \xc3 is read as U+00C3, whose UTF-8
// form is \xc3\x83.
TEST(IndentJSON, RejectsInvalidText) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"", "unexpected end of JSON input"},
      {" \n ", "unexpected end of JSON input"},
      {"[1", "unexpected end of JSON input"},
      {R"({"a":)", "unexpected end of JSON input"},
      {R"("abc)", "unexpected end of JSON input"},
      {"tru", "unexpected end of JSON input"},
      {"x", "invalid character 'x' looking for beginning of value"},
      {"{}x", "invalid character 'x' after top-level value"},
      {"[] []", "invalid character '[' after top-level value"},
      {"01", "invalid character '1' after top-level value"},
      {"[1,]", "invalid character ']' looking for beginning of value"},
      {"[}", "invalid character '}' looking for beginning of value"},
      {R"({"a" 1})", "invalid character '1' after object key"},
      {R"({"a":1 "b":2})", "invalid character '\"' after object key:value pair"},
      {"[1 2]", "invalid character '2' after array element"},
      {"{1:2}", "invalid character '1' looking for beginning of object key string"},
      {R"({"a":1,})", "invalid character '}' looking for beginning of object key string"},
      {"1.x", "invalid character 'x' after decimal point in numeric literal"},
      {"-a", "invalid character 'a' in numeric literal"},
      {"1e+z", "invalid character 'z' in exponent of numeric literal"},
      {"trUe", "invalid character 'U' in literal true (expecting 'u')"},
      {"nul1", "invalid character '1' in literal null (expecting 'l')"},
      {"\"a\nb\"", "invalid character '\\n' in string literal"},
      {R"("\x")", "invalid character 'x' in string escape code"},
      {R"("\u12g4")", "invalid character 'g' in \\u hexadecimal character escape"},
      {"'a'", "invalid character '\\'' looking for beginning of value"},
      {"\xc3\xa9", "invalid character '\xc3\x83' looking for beginning of value"},
  };
  for (const auto& c : cases) {
    try {
      indentJSON(c.in);
      // Reached only when nothing was thrown; the failure is recorded and the loop goes on to the
      // other rows.
      ADD_FAILURE() << "no error for " << c.in;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.want) << c.in;
    }
  }
}

// Commas and brackets split only outside strings and nested values, so "x,]}" stays whole. Blanks
// around an element are dropped, its inner text is kept. null counts as an array without elements,
// but an object is refused.
TEST(JsonArrayElements, SplitsAtTheTopLevelKeepingTheText) {
  const struct {
    const char* in;
    std::vector<std::string> want;
  } cases[] = {
      {R"( [ {"a":[1,2],"b":"x,]}"} , 1.50 ,"\"]" ,null ] )", {R"({"a":[1,2],"b":"x,]}"})", "1.50", R"("\"]")", "null"}},
      {"[]", {}},
      {"null", {}},
      {"[[]]", {"[]"}},
  };
  for (const auto& c : cases) EXPECT_EQ(jsonArrayElements(c.in), c.want) << c.in;
  EXPECT_THROW(jsonArrayElements(R"({"a":1})"), Error);
  EXPECT_THROW(jsonArrayElements("[1,"), Error);
}

TEST(JsonObjectOf, NamesAsStringsTextsAsWritten) {
  EXPECT_EQ(jsonObjectOf({}), "{}");
  EXPECT_EQ(jsonObjectOf({{"forge.example", R"({"n":1.0})"}, {"a\"b\\\x01", "[]"}}),
            R"({"forge.example":{"n":1.0},"a\"b\\\u0001":[]})");
}

TEST(WriteIndentedJSON, WritesWhatIndentJSONReturnsOrNothing) {
  // Larger than the writer's buffer, with long strings and escapes across its pieces.
  std::string big = "[";
  // The bodies grow from 300 to 699 x's, 199,800 bytes in all. The changing length moves the
  // escapes to ever different offsets, so some can fall across the edge of a buffer.
  for (int i = 0; i < 400; ++i) {
    big += (i ? "," : "") + std::string(R"({"n":)") + std::to_string(i) + R"(,"body":")" +
           std::string(300 + i, 'x') + "<a>\\n\\u00e9 \xe2\x80\xa8\",\"list\":[[],{},null]}";
  }
  big += "]";
  for (const std::string& in : {std::string(R"({"a": [1, "b<"]})"), big}) {
    std::ostringstream out;
    writeIndentedJSON(out, in);
    EXPECT_EQ(out.str(), indentJSON(in));
  }
  // A missing closing bracket, a stray byte after the end, and empty text. In the first two the
  // fault shows only at the very end of a long input, yet the stream must still be empty: nothing
  // may go out before the whole text has been checked.
  for (const std::string& in : {big.substr(0, big.size() - 1), big + "x", std::string()}) {
    std::ostringstream out;
    EXPECT_THROW(writeIndentedJSON(out, in), Error);
    EXPECT_EQ(out.str(), "");
  }
}

TEST(IndentedArrayWriter, WritesTheElementsAsIndentJSONWritesTheirArray) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"1"}, {R"({"a": [1, {"b": []}], "c": "x<"})", "[]", "null", R"( [ {} , "\u00e9" ] )"}};
  for (const auto& elements : cases) {
    std::ostringstream out;
    IndentedArrayWriter writer(out);
    std::string array = "[";
    for (const auto& element : elements) {
      writer.add(element);
      // A size above 1 means that something already follows the opening bracket, so a comma is
      // due.
      array += (array.size() > 1 ? "," : "") + element;
    }
    // The text is complete only after finish(); with no elements added it has to equal the
    // indented form of "[]".
    writer.finish();
    EXPECT_EQ(out.str(), indentJSON(array + "]"));
  }
}

}  // namespace
}  // namespace vorl::base
