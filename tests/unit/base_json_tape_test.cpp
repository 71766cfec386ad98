/*
 * Checks the tape index of a JSON text against nlohmann::json, which serves as the reference for
 * what is valid and for how strings decode. JsonTape::index gives an empty optional for text it
 * refuses. Otherwise the tests start at root() and walk by item numbers, which lead to a value's
 * kind, its decoded string or its raw source text.
 */
#include "base/json_tape.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vorl::base {
namespace {

// No row says whether it is valid: the library decides, and the tape has to agree. Texts that hold
// a NUL byte are built with an explicit length, since a plain literal would end at that byte.
TEST(JsonTape, AcceptsWhatTheJsonLibraryParses) {
  const std::string texts[] = {
      "", " ", "{", "}", "[1,]", R"({"a":1,})", "[1 2]", "{1:2}", R"({"a" 1})", "nul", "tru", "true false", "01",
      "-", "-01", "1.", ".5", "1e", "1e+", "+1", "0x1", "1.5e3", "-0", "-0.0e-0", "1E400", "-1e400", "1e-400",
      "18446744073709551615", "18446744073709551616", "-9223372036854775809", std::string(400, '9'),
      R"("a)", "\"a\nb\"", "\"a\x7f\"", R"("\x")", R"("\u12g4")", R"("\u12")", R"("\ud800")", R"("\udc00")",
      R"("\ud800\u0041")", R"("\ud800\udfff")", R"("\ud83d\ude00")", R"("\u0000")", R"("\/\b\f\n\r\t\"\\")",
      "\"\xc3\"", "\"\xc3\xa9\"", "\"\xc0\xaf\"", "\"\xc1\xbf\"", "\"\xe0\x9f\xbf\"", "\"\xe0\xa0\x80\"",
      "\"\xed\x9f\xbf\"", "\"\xed\xa0\x80\"", "\"\xef\xbf\xbf\"", "\"\xf0\x8f\xbf\xbf\"", "\"\xf0\x90\x80\x80\"",
      "\"\xf4\x8f\xbf\xbf\"", "\"\xf4\x90\x80\x80\"", "\"\xf5\x80\x80\x80\"", "\"\x80\"", "\"\xe2\x80\"",
      "\xef\xbb\xbf[]", "\xef\xbb", "\xef\xbb\xbf", " \xef\xbb\xbf[]", "[] \xef\xbb\xbf", std::string("[\0]", 3),
      std::string("\"\0\"", 3), "[]\n\t\r ", "\v[]", "[\f]", "{\"a\":{\"b\":[{},[],\"\",0,null]}}",
      std::string(500, '[') + std::string(500, ']'), std::string(500, '[') + std::string(499, ']'),
      // strings longer than the eight bytes looked at together, with their special bytes at each place
      "\"abcdefghijklmnop\"", "\"abcdefg\\\"hijklmnop\"", "\"abcdefghijkl\nmnop\"", "\"abcdefghij\xc3\xa9klmnop\"",
      "\"abcdefghij\xc3klmnop\"", "\"abcdefghijklmnopqrstuvwxyz\\u00e9", "[\"abcdefghijklmnopqrstuvwxyz\x1f\"]",
  };
  for (const std::string& text : texts) {
    // Some texts run to a thousand bytes, so the message shows the first 40.
    EXPECT_EQ(JsonTape::index(text).has_value(), nlohmann::json::accept(text)) << text.substr(0, 40);
  }
}

// The scanner looks at 16 or 8 bytes at once and the rest one by one: a byte that ends, escapes
// or breaks a string is seen at every place of a long one.
TEST(JsonTape, SeesSpecialBytesAtEveryPlaceOfALongString) {
  const std::string specials[] = {"\"", "\\n", "\\u00e9", "\xc3\xa9", "\xc3", "\x80", "\xe2\x80\xa8", "\x1f", "\x7f"};
  for (std::size_t at = 0; at <= 40; ++at) {
    for (const std::string& special : specials) {
      // A quote as the special text ends the string early and leaves letters behind it, which
      // makes the document invalid. The lone bytes \xc3 and \x80 break the UTF-8 instead.
      const std::string text = "[\"" + std::string(at, 'a') + special + std::string(40 - at, 'b') + "\"]";
      const auto tape = JsonTape::index(text);
      // Both sides may refuse the text; the strings are compared only when there is a tape to
      // read.
      ASSERT_EQ(tape.has_value(), nlohmann::json::accept(text)) << at << " " << special;
      if (tape) {
        tape->forEachElement(JsonTape::root(), [&](std::uint32_t item) {
          EXPECT_EQ(tape->string(item), nlohmann::json::parse(text)[0].get<std::string>()) << at << " " << special;
        });
      }
    }
  }
}

TEST(JsonTape, WalksValuesAndDecodesStringsAsTheJsonLibrary) {
  const std::string text =
      R"( {"list": [1, -2, 3.5, "x\n\u00e9\ud83d\ude00\/", {"k": null}, [], true, false],)"
      "\n" R"( "plain": "abcdefghijklmnopqrstuvwxyz", "a\"b": {}} )";
  const auto tape = JsonTape::index(text);
  ASSERT_TRUE(tape.has_value());
  const nlohmann::json document = nlohmann::json::parse(text);
  using Kind = JsonTape::Kind;
  ASSERT_EQ((*tape)[JsonTape::root()].kind, Kind::Object);
  // Counts members, not names and values apart: three pairs give 3.
  EXPECT_EQ(tape->size(JsonTape::root()), 3u);
  std::vector<std::string> names;
  std::uint32_t list = 0;
  tape->forEachMember(JsonTape::root(), [&](std::uint32_t name, std::uint32_t value) {
    names.push_back(tape->string(name));
    // Keeps the item number of the array so that it can be walked on its own below.
    if (tape->stringEquals(name, "list")) list = value;
  });
  EXPECT_EQ(names, (std::vector<std::string>{"list", "plain", "a\"b"}));
  std::vector<Kind> kinds;
  std::vector<std::string> raw;
  tape->forEachElement(list, [&](std::uint32_t at) {
    kinds.push_back((*tape)[at].kind);
    raw.emplace_back(tape->raw(at));
    // The array holds one string directly, at index 3 in the library's document. forEachElement
    // does not descend, so the name "k" inside the nested object never arrives here.
    if ((*tape)[at].kind == Kind::String) {
      EXPECT_EQ(tape->string(at), document["list"][3].get<std::string>());
    }
  });
  // Whole numbers are told apart by sign, 1 as Unsigned and -2 as Negative, and 3.5 is a Float.
  // Eight entries also show that the nested null was not visited.
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Unsigned, Kind::Negative, Kind::Float, Kind::String, Kind::Object,
                                      Kind::Array, Kind::True, Kind::False}));
  // raw() gives the source bytes: escapes stay undecoded and the blank in {"k": null} survives,
  // unlike the result of string().
  EXPECT_EQ(raw, (std::vector<std::string>{"1", "-2", "3.5", R"("x\n\u00e9\ud83d\ude00\/")", R"({"k": null})", "[]",
                                           "true", "false"}));
}

}  // namespace
}  // namespace vorl::base
