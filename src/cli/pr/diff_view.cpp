/*
 * Turns unified diff text into coloured text or a list of paths, and chooses the pager command.
 * Both diff functions walk the text through forEachLine, which also reports whether a line ended
 * in a line feed. colorDiff carries one piece of state between lines, whether it is inside a file
 * header, and lineColor needs it to tell headers from changes.
 */
#include "cli/pr/diff_view.h"

#include <cstdlib>

#include "base/terminal_text.h"
#include "base/utf8.h"

namespace vorl::cli {
namespace {

bool startsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

/// The SGR code of a diff line, or empty for a context line.
std::string_view lineColor(std::string_view line, bool inHeader) {
  // Tested before "+" and "-", so the header line "--- a/x" gets 1 and not the 31 of a removal.
  if (startsWith(line, "diff ") || (inHeader && !startsWith(line, "@@"))) return "1";
  if (startsWith(line, "@@")) return "36";
  if (startsWith(line, "+")) return "32";
  if (startsWith(line, "-")) return "31";
  return "";
}

/// Calls `each(line)` for every line of `text` without its line feed.
template <typename Each>
void forEachLine(std::string_view text, Each&& each) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a further line feed, substr takes the rest and the flag is false: "a\nb" gives ("a",
    // true) and ("b", false), while "a\n" gives only ("a", true).
    each(text.substr(0, end), end != std::string_view::npos);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::string colorDiff(std::string_view diff) {
  std::string out;
  out.reserve(diff.size() + diff.size() / 4);
  bool inHeader = false;  // from "diff --git" up to the first hunk: "---", "+++", "index" are headers
  forEachLine(diff, [&](std::string_view line, bool ended) {
    if (startsWith(line, "diff ")) inHeader = true;
    // Cleared before the colour is chosen, so a removed line "-- x", shown as "--- x" inside a
    // hunk, still gets 31.
    if (startsWith(line, "@@")) inHeader = false;
    const std::string_view code = lineColor(line, inHeader);
    if (code.empty()) {
      out += line;
    } else {
      out += base::verbatim("\x1b[" + std::string(code) + "m");
      out += line;
      out += base::verbatim("\x1b[0m");
    }
    if (ended) out += '\n';
  });
  return out;
}

std::string diffPaths(std::string_view diff) {
  std::string out;
  forEachLine(diff, [&](std::string_view line, bool) {
    if (!startsWith(line, "diff --git ")) return;
    // "diff --git a/x.txt b/x.txt" yields "x.txt": the three characters of " b/" are skipped.
    const std::size_t b = line.rfind(" b/");
    if (b == std::string_view::npos) return;
    out += line.substr(b + 3);
    out += '\n';
  });
  return out;
}

std::vector<std::string> pagerCommand() {
  for (const char* name : {"VORL_PAGER", "PAGER"}) {
    if (const char* value = std::getenv(name)) {
      std::vector<std::string> words = base::splitFields(value);
      // A variable that splits into no words counts as unset, and the next name is tried.
      if (!words.empty()) return words;
    }
  }
  return {"less", "-FRX"};
}

}  // namespace vorl::cli
