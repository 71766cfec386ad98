/*
 * Decides whether output is coloured and builds the coloured text, creation lines and JSON that
 * commands print. The decision for each standard stream is computed once and kept in the process
 * state under a lock. Label, state and author colours all pass through colorString, which takes
 * its sequences from labelColorStyle and returns plain text when that gives none. Text for aligned
 * tables has its sequences bracketed, so that the column writer treats them as units.
 */
#include "cli/output.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "api/client.h"
#include "base/json_indent.h"
#include "base/stream_write.h"
#include "base/tabwriter.h"
#include "base/terminal.h"
#include "cli/state.h"

namespace vorl::cli {
namespace {

// A variable that is set but empty counts as unset, so an empty NO_COLOR does not turn colour off.
bool envSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Skips the program's own name at index 0 and accepts the word at any later position.
bool isCompletionRequest() {
  const auto& args = processState().args;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "__complete" || args[i] == "__completeNoDesc") return true;
  }
  return false;
}

// The lock is held while the colour is computed, so simultaneous first callers share one result.
// The mutex is not recursive: computeColor must not ask for the same stream's cached decision, or
// it would block itself.
bool decideOnce(ColorDecision& decision, int fd) {
  std::lock_guard<std::mutex> guard(decision.lock);
  if (!decision.value) decision.value = computeColor(fd);
  return *decision.value;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte written as two hexadecimal digits at the start of `pair`, or -1.
int hexByte(std::string_view pair) {
  // Needs at least two characters, which the length check in labelColorStyle ensures. For example
  // "8a" gives 8 * 16 + 10 = 138.
  const int high = hexDigit(pair[0]);
  const int low = hexDigit(pair[1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace

// The first rule that applies wins: the explicit mode beats the environment, and NO_COLOR beats
// CLICOLOR_FORCE. Any other mode falls through to the later tests.
bool computeColor(int fd) {
  const std::string mode = colorMode();
  if (mode == "never") return false;
  if (mode == "always") return true;
  if (envSet("NO_COLOR")) return false;
  if (envSet("CLICOLOR_FORCE")) return true;
  // A completion answer is read by the shell script, which shows descriptions in colour.
  if (fd == STDOUT_FILENO && isCompletionRequest()) return true;
  // Passes false where isTerminal passes true, so a stream whose status cannot be read stays
  // uncoloured.
  return base::isTerminalFd(fd, false);
}

bool useColor() { return decideOnce(processState().stdoutColor, STDOUT_FILENO); }

bool useColorStderr() { return decideOnce(processState().stderrColor, STDERR_FILENO); }

// Follows standard output's decision, whichever stream the caller writes to.
std::pair<std::string, std::string> labelColorStyle(std::string_view hex) {
  if (!useColor()) return {};
  if (hex.starts_with('#')) hex.remove_prefix(1);
  if (hex.size() != 6) return {};
  const int r = hexByte(hex.substr(0, 2));
  const int g = hexByte(hex.substr(2, 2));
  const int b = hexByte(hex.substr(4, 2));
  if (r < 0 || g < 0 || b < 0) return {};
  // Weighs the channels by perceived brightness to choose black or white text. For "0e8a16" the
  // channels are 14, 138 and 22, giving about 87.7, which is not above 128, so the text is white.
  const double luminance = 0.299 * r + 0.587 * g + 0.114 * b;
  const char* text = luminance > 128 ? "0;0;0" : "255;255;255";
  std::string start = "\x1b[48;2;" + std::to_string(r) + ";" + std::to_string(g) + ";" +
                      std::to_string(b) + "m\x1b[38;2;" + text + "m";
  return {std::move(start), "\x1b[0m"};
}

std::string colorString(std::string_view text, std::string_view hex, bool tabular) {
  auto [start, reset] = labelColorStyle(hex);
  if (start.empty()) return std::string(text);
  // Only the sequences are bracketed; the text between them stays ordinary cell content.
  if (tabular) {
    start = tabwriterEscape(start);
    reset = tabwriterEscape(reset);
  }
  return start + std::string(text) + reset;
}

// Matching is case-sensitive. An unknown state gets no colour, and colorString then returns it
// unchanged.
std::string stateColor(std::string_view state) {
  if (state == "open") return "0e8a16";
  if (state == "closed") return "d73a4a";
  if (state == "merged") return "6f42c1";
  return "";
}

std::string coloredState(std::string_view state) { return colorString(state, stateColor(state), false); }

std::string coloredStateTabwriter(std::string_view state) {
  return colorString(state, stateColor(state), true);
}

std::string coloredAuthor(std::string_view login) { return colorString(login, kAuthorColor, false); }

std::string coloredAuthorTabwriter(std::string_view login) {
  return colorString(login, kAuthorColor, true);
}

std::string renderLabels(const std::vector<api::Label>& labels, bool tabular) {
  if (!useColor()) return api::LabelNames(labels);
  std::string out;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // The separator is added outside the coloured stretches, so adjacent labels stay visibly
    // apart.
    if (i > 0) out += ", ";
    out += colorString(labels[i].Name, labels[i].Color, tabular);
  }
  return out;
}

std::string coloredLabelNames(const std::vector<api::Label>& labels) { return renderLabels(labels, false); }

std::string coloredLabelNamesTabwriter(const std::vector<api::Label>& labels) {
  return renderLabels(labels, true);
}

std::string tabwriterEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += base::TabWriter::kEscape;
  out += s;
  out += base::TabWriter::kEscape;
  return out;
}

// For kind "issue", number 12, no labels, title "Fix" and remote "origin" the result is "Created
// issue #12 Fix on origin".
std::string formatCreated(std::string_view kind, int64_t number, const std::vector<api::Label>& labels,
                          std::string_view title, std::string_view remote,
                          const std::vector<std::string>& extra) {
  std::string line = "Created " + std::string(kind) + " #" + std::to_string(number);
  const std::string names = coloredLabelNames(labels);
  if (!names.empty()) line += " [" + names + "]";
  line += " ";
  line += title;
  for (const auto& part : extra) line += " " + part;
  if (!remote.empty()) line += " on " + std::string(remote);
  return line;
}

void writeJSON(const api::HttpResponse& response, std::ostream& out) {
  const std::string body = api::RawResult(response);
  // Both the status check and the indenting finish before the first byte is written.
  base::writeAll(out, base::indentJSON(body));
}

bool isTerminal() { return base::isTerminalFd(STDIN_FILENO, true); }

bool isStdoutTerminal() { return base::isTerminalFd(STDOUT_FILENO, true); }

}  // namespace vorl::cli
