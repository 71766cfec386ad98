/*
 * Colours labels, states and logins, and builds the creation line and the field table that
 * commands print. Colour lookups end in labelColorStyle, which yields empty sequences when the
 * palette is off or the colour is unusable, so callers pass text through without testing for
 * colour first. Sequences meant for output are wrapped by tabwriterEscape before they are joined
 * to text. The palette holds just the on/off switch, so no call depends on an earlier one.
 */
#include "cli/core/output.h"

#include <unistd.h>

#include <string>

#include "base/terminal.h"
#include "base/terminal_text.h"

namespace vorl::cli {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte written as two hexadecimal digits at the start of `pair`, or -1.
int hexByte(std::string_view pair) {
  // Indexing is unchecked, so `pair` must hold two characters; labelColorStyle makes sure of that
  // by testing for six digits before it cuts the pairs.
  const int high = hexDigit(pair[0]);
  const int low = hexDigit(pair[1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace

std::pair<std::string, std::string> Palette::labelColorStyle(std::string_view hex) const {
  if (!on_) return {};
  if (hex.starts_with('#')) hex.remove_prefix(1);
  if (hex.size() != 6) return {};
  const int r = hexByte(hex.substr(0, 2));
  const int g = hexByte(hex.substr(2, 2));
  const int b = hexByte(hex.substr(4, 2));
  if (r < 0 || g < 0 || b < 0) return {};
  // Weighted brightness from 0 to 255 picks black or white text. For "0e8a16" the parts are 14,
  // 138 and 22, which give about 87.7, so the text is white.
  const double luminance = 0.299 * r + 0.587 * g + 0.114 * b;
  const char* text = luminance > 128 ? "0;0;0" : "255;255;255";
  std::string start = "\x1b[48;2;" + std::to_string(r) + ";" + std::to_string(g) + ";" +
                      std::to_string(b) + "m\x1b[38;2;" + text + "m";
  return {std::move(start), "\x1b[0m"};
}

std::string Palette::colorString(std::string_view text, std::string_view hex) const {
  // An empty start covers both colour off and a colour that does not parse; either way no stray
  // reset sequence is added.
  const auto [start, reset] = labelColorStyle(hex);
  if (start.empty()) return std::string(text);
  return tabwriterEscape(start) + std::string(text) + tabwriterEscape(reset);
}

std::string Palette::toned(std::string_view text, Tone tone) const {
  if (!on_) return std::string(text);
  // The enum's value is the colour digit itself: Green is 2 and gives "\x1b[32m". Renumbering Tone
  // would change the colours.
  return tabwriterEscape("\x1b[3" + std::to_string(static_cast<int>(tone)) + "m") + std::string(text) +
         tabwriterEscape("\x1b[0m");
}

// A state unknown to stateColor yields an empty colour, which fails the six-digit test and leaves
// the word plain.
std::string Palette::coloredState(std::string_view state) const { return colorString(state, stateColor(state)); }

std::string Palette::coloredAuthor(std::string_view login) const { return colorString(login, kAuthorColor); }

std::string Palette::renderLabels(const std::vector<api::Label>& labels) const {
  if (!on_) return api::joinedLabelNames(labels);
  std::string out;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) out += ", ";
    out += colorString(labels[i].Name, labels[i].Color);
  }
  return out;
}

std::string Palette::formatCreated(std::string_view kind, int64_t number, const std::vector<api::Label>& labels,
                                   std::string_view title, std::string_view remote,
                                   const std::vector<std::string>& extra) const {
  std::string line = "Created " + std::string(kind) + " #" + std::to_string(number);
  const std::string names = renderLabels(labels);
  if (!names.empty()) line += " [" + names + "]";
  line += " ";
  line += title;
  for (const auto& part : extra) line += " " + part;
  if (!remote.empty()) line += " on " + std::string(remote);
  return line;
}

std::string stateColor(std::string_view state) {
  if (state == "open") return "0e8a16";
  if (state == "closed") return "d73a4a";
  if (state == "merged") return "6f42c1";
  return "";
}

std::string tabwriterEscape(std::string_view s) { return base::verbatim(s); }

void writeFieldTable(std::ostream& out, std::string_view heading, const std::vector<Field>& fields,
                     std::string_view body) {
  out << "# " << heading << "\n\n| Field | Value |\n|-------|-------|\n";
  for (const auto& field : fields) {
    // A value that is set but empty still prints its row with a blank cell; only an unset one
    // drops the row.
    if (field.value) out << "| " << field.name << " | " << *field.value << " |\n";
  }
  if (!body.empty()) out << "\n---\n\n" << body << "\n";
}

bool isTerminal() { return base::isTerminalFd(STDIN_FILENO, true); }

bool isStdoutTerminal() { return base::isTerminalFd(STDOUT_FILENO, true); }

}  // namespace vorl::cli
