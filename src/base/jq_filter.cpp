#include "base/jq_filter.h"

#include <climits>

#include "base/error.h"
#include "base/json_depth.h"
#include "base/jq_library.h"

namespace vorl::base {
namespace {

/// The text of a jv string (consumed).
std::string takeString(const JqLibrary& jq, jv value) {
  const int length = jq.string_length_bytes(jq.copy(value));
  std::string text(jq.string_value(value), static_cast<std::size_t>(length));
  jq.free(value);
  return text;
}

/// The message of an error value (consumed): its text when it is a string, else its JSON.
std::string takeMessage(const JqLibrary& jq, jv invalid) {
  jv message = jq.invalid_get_msg(invalid);
  if (jq.get_kind(message) == JV_KIND_STRING) return takeString(jq, message);
  return takeString(jq, jq.dump_string(message, 0));
}

/// The first line of a compile error, without jq's own "jq: error: " prefix.
void collectCompileError(void* data, jv message) {
  auto& slot = *static_cast<std::pair<const JqLibrary*, std::string>*>(data);
  const JqLibrary& jq = *slot.first;
  std::string text = jq.get_kind(message) == JV_KIND_STRING ? takeString(jq, message)
                                                             : takeString(jq, jq.dump_string(message, 0));
  if (!slot.second.empty()) return;  // the first error is the one that explains
  if (text.starts_with("jq: error: ")) text.erase(0, 11);
  slot.second = text.substr(0, text.find('\n'));
}

/// jq's state for one run, torn down on every way out.
struct State {
  const JqLibrary& jq;
  jq_state* state;
  ~State() { jq.teardown(&state); }
};

}  // namespace

std::string jqFilter(const std::string& expression, const std::string& json) {
  const JqLibrary& jq = jqLibrary();
  if (json.size() > static_cast<std::size_t>(INT_MAX)) throw Error("--jq: input too large");
  State run{jq, jq.init()};
  if (run.state == nullptr) throw Error("--jq: cannot start jq");
  std::pair<const JqLibrary*, std::string> compileError{&jq, {}};
  jq.set_error_cb(run.state, collectCompileError, &compileError);
  if (!jq.compile(run.state, expression.c_str())) {
    if (compileError.second.empty()) compileError.second = "does not compile";
    throw Error("invalid --jq expression: " + compileError.second);
  }
  checkJsonDepth(json);  // the program's one limit in its own words; jq refuses past 256 levels itself
  jv input = jq.parse_sized(json.data(), static_cast<int>(json.size()));
  if (jq.get_kind(input) == JV_KIND_INVALID) throw Error("--jq: " + takeMessage(jq, input));
  jq.start(run.state, input, 0);
  std::string out;
  for (jv result = jq.next(run.state);; result = jq.next(run.state)) {
    if (jq.get_kind(result) == JV_KIND_INVALID) {
      if (jq.invalid_has_msg(jq.copy(result))) throw Error("--jq: " + takeMessage(jq, result));
      jq.free(result);
      break;
    }
    out += jq.get_kind(result) == JV_KIND_STRING ? takeString(jq, result) : takeString(jq, jq.dump_string(result, 0));
    out += '\n';
  }
  return out;
}

}  // namespace vorl::base
