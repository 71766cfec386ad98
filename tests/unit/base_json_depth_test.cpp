#include "base/json_depth.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "base/json_indent.h"
#include "base/json_tape.h"

namespace vorl::base {
namespace {

// `levels` arrays and objects inside each other, alternately, around `inner`.
std::string nested(std::size_t levels, std::string_view inner = "1") {
  std::string text, closing;
  for (std::size_t i = 0; i < levels; ++i) {
    text += i % 2 == 0 ? "[" : R"({"k":)";
    closing += i % 2 == 0 ? ']' : '}';
  }
  text += inner;
  text.append(closing.rbegin(), closing.rend());
  return text;
}

// Every reader of JSON text: the index, the re-indenter in its three uses, and the depth check
// in front of the readers that do not count levels themselves.
const std::pair<const char*, std::function<void(const std::string&)>> kReaders[] = {
    {"index", [](const std::string& text) { EXPECT_TRUE(JsonTape::index(text).has_value()); }},
    {"array items", [](const std::string& text) { EXPECT_EQ(forEachArrayItem(text, false, [](auto) {}), 1u); }},
    {"indent", [](const std::string& text) { indentJSON(text); }},
    {"written",
     [](const std::string& text) {
       std::ostringstream out;
       try {
         writeIndentedJSON(out, text);
       } catch (const Error&) {
         EXPECT_EQ(out.str(), "");  // nothing before the refusal
         throw;
       }
     }},
    // the element of the outermost array, added at the level below it
    {"array element",
     [](const std::string& text) {
       std::ostringstream out;
       std::string_view element = std::string_view(text).substr(1);
       if (element.ends_with(']')) element.remove_suffix(1);
       IndentedArrayWriter(out).add(element);
     }},
    {"depth check", [](const std::string& text) { checkJsonDepth(text); }},
};

TEST(JsonDepth, EveryReaderTakesTheLimitAndRefusesOneLevelMore) {
  std::string quoted(600, '[');  // in a string: no levels
  quoted.insert(0, 1, '"');
  quoted += R"(\"{")";
  const struct {
    std::string text;
    bool tooDeep;
  } cases[] = {
      {nested(kMaxJsonDepth), false},
      {nested(kMaxJsonDepth - 1, "[]"), false},
      {nested(kMaxJsonDepth - 1, quoted), false},
      {nested(kMaxJsonDepth + 1), true},
      {nested(kMaxJsonDepth, "{}"), true},
      {nested(kMaxJsonDepth + 1).substr(0, kMaxJsonDepth * 3 + 1), true},  // cut short past the limit
      {nested(100000), true},
  };
  for (const auto& [name, read] : kReaders) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(name) + " " + c.text.substr(0, 20) + "... " + std::to_string(c.text.size()));
      if (c.tooDeep) {
        EXPECT_THROW(read(c.text), JsonTooDeep);
      } else {
        EXPECT_NO_THROW(read(c.text));
      }
    }
  }
}

TEST(JsonDepth, TheRefusalSaysWhatIsWrong) {
  try {
    checkJsonDepth(nested(kMaxJsonDepth + 1));
    FAIL();
  } catch (const JsonTooDeep& e) {
    EXPECT_STREQ(e.what(), "the server's answer is nested too deeply");
  }
}

}  // namespace
}  // namespace vorl::base
