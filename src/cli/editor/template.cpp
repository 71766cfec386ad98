/*
 * Writes an issue or pull request as editable text and reads it back. The two builders join header
 * lines, the body and a block of '#' lines; the two parsers share parseFields and differ in the
 * header-line function they pass to it. Body lines go through protectedBody on the way out and
 * unprotectedLine on the way in, and these must stay inverses, or a body would change with each
 * edit. fieldLineNumbers scans the header separately to tell where each key stands.
 */
#include "cli/editor/template.h"

#include <algorithm>
#include <array>

#include "base/timefmt.h"
#include "base/utf8.h"
#include "cli/names/match.h"

namespace vorl::cli {
namespace {

using HeaderParser = std::optional<HeaderLine> (*)(std::string_view);

constexpr std::array<std::string_view, 5> kIssueKeys = {"title", "label", "labels", "milestone", "assignees"};
constexpr std::array<std::string_view, 7> kPRKeys = {"title", "head", "base", "label", "labels", "milestone",
                                                     "assignees"};

template <std::size_t N>
std::optional<HeaderLine> headerLine(std::string_view line, const std::array<std::string_view, N>& keys) {
  // Splits at the first colon only: "title: fix: crash" gives the key title and the value "fix:
  // crash". Keys are case-sensitive, so "Title: x" is no header line.
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  HeaderLine h{base::trimSpace(line.substr(0, colon)), base::trimSpace(line.substr(colon + 1))};
  if (std::find(keys.begin(), keys.end(), h.Key) == keys.end()) return std::nullopt;
  return h;
}

std::string horizontalRule(int width) {
  std::string rule;
  for (int i = 0; i < width; ++i) rule += "\u2500";
  return rule;
}

// A body line that would read as a comment ("#", or "\" before "#") gets a backslash more.
bool looksEscapable(std::string_view line) {
  // True for "#x" and "\#x"; false for "a#" and for a line of backslashes alone, where no other
  // character is found.
  const auto first = line.find_first_not_of('\\');
  return first != std::string_view::npos && line[first] == '#';
}

std::string protectedBody(std::string_view body) {
  std::string out;
  bool first = true;
  for (std::string_view line : splitLines(body)) {
    if (!first) out += '\n';
    first = false;
    // "# Steps" is written as "\# Steps", and "\# Steps" as "\\# Steps", so a body that already
    // had the backslash survives the round trip.
    if (looksEscapable(line)) out += '\\';
    out += line;
  }
  return out;
}

std::string_view unprotectedLine(std::string_view line) {
  // Takes off a single backslash, and only where the run of backslashes leads to '#': "\# a"
  // becomes "# a", while "\alpha" stays as it is.
  return line.starts_with('\\') && looksEscapable(line) ? line.substr(1) : line;
}

// The header lines, the empty line, and the body when there is one.
std::string headerAndBody(const std::vector<std::pair<std::string_view, std::string>>& fields,
                          const std::string& body) {
  std::string out;
  for (const auto& [key, value] : fields) out += std::string(key) + ": " + value + "\n";
  out += "\n";
  if (!body.empty()) out += protectedBody(body) + "\n";
  return out;
}

std::string milestoneEntries(const std::vector<api::Milestone>& milestones) {
  std::vector<std::string> entries;
  for (const api::Milestone& m : milestones) {
    entries.push_back(m.DueOn ? m.Title + " (due " + base::formatDate(*m.DueOn) + ")" : m.Title);
  }
  return joinList(entries);
}

std::string availableLines(const std::vector<api::Label>& labels, const std::vector<api::Milestone>& milestones,
                           bool noneLines) {
  std::string out;
  if (!labels.empty() || noneLines) {
    out += "# Available labels: " + (labels.empty() ? "(none)" : joinList(labelNames(labels))) + "\n";
  }
  if (!milestones.empty() || noneLines) {
    out += "# Available milestones: " + (milestones.empty() ? "(none)" : milestoneEntries(milestones)) + "\n";
  }
  return out + "# Lines starting with '#' are ignored.\n# Empty title aborts creation.\n";
}

void setField(TemplateFields& f, const HeaderLine& h) {
  // Appending lets a "label" and a "labels" line add up. splitList keeps empty pieces, so
  // "bug,,ui" loses its middle one here and an empty value adds nothing.
  const auto appendPieces = [&](std::vector<std::string>& list) {
    for (std::string& piece : splitList(h.Value)) {
      if (!piece.empty()) list.push_back(std::move(piece));
    }
  };
  // Single-valued keys overwrite: the last line of a repeated key wins, even when its value is
  // empty.
  if (h.Key == "title") f.Title = h.Value;
  if (h.Key == "head") f.Head = h.Value;
  if (h.Key == "base") f.Base = h.Value;
  if (h.Key == "milestone") f.Milestone = h.Value;
  if (h.Key == "label" || h.Key == "labels") appendPieces(f.Labels);
  if (h.Key == "assignees") appendPieces(f.Assignees);
}

TemplateFields parseFields(std::string_view text, HeaderParser header) {
  TemplateFields f;
  std::string body;
  bool inHeader = true;
  bool firstBodyLine = true;
  for (std::string_view line : splitLines(text)) {
    // Tested first, so a comment between header lines does not end the header, and one in the body
    // leaves no empty line behind.
    if (line.starts_with('#')) continue;
    if (inHeader) {
      if (line.empty()) {
        inHeader = false;
        continue;
      }
      if (const auto h = header(line)) {
        setField(f, *h);
        continue;
      }
      // A line that is no known header line ends the header and falls through as the first body
      // line, so its text is kept: "titel: x" lands in the body, and so does every non-comment
      // line after it.
      inHeader = false;
    }
    if (!firstBodyLine) body += '\n';
    firstBodyLine = false;
    body += unprotectedLine(line);
  }
  f.Body = base::trimSpace(body);
  return f;
}

}  // namespace

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // The views point into the caller's text, which must outlive them. "a\n" gives "a" and "", and
  // an empty text gives one empty line.
  for (;;) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

std::string joinList(const std::vector<std::string>& pieces) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) out += (i > 0 ? ", " : "") + pieces[i];
  return out;
}

std::vector<std::string> splitList(std::string_view value) {
  std::vector<std::string> pieces;
  for (;;) {
    const auto comma = value.find(',');
    // substr with npos takes the rest, so the last piece needs no special case; an empty value
    // gives one empty piece.
    pieces.push_back(base::trimSpace(value.substr(0, comma)));
    if (comma == std::string_view::npos) return pieces;
    value.remove_prefix(comma + 1);
  }
}

std::string buildIssueTemplate(const std::string& title, const std::vector<std::string>& labels,
                               const std::string& milestone, const std::string& assignees,
                               const std::string& body, const std::vector<api::Label>& availableLabels,
                               const std::vector<api::Milestone>& availableMilestones) {
  // The fixed lines after the body all start with '#', so parsing drops them and the body needs no
  // end mark.
  return headerAndBody({{"title", title}, {"labels", joinList(labels)}, {"milestone", milestone},
                        {"assignees", assignees}},
                       body) +
         "# " + horizontalRule(56) + "\n"
         "# Edit the fields above. All fields are optional except title.\n"
         "#\n"
         "# title:     Issue title (required)\n"
         "# labels:    Comma-separated label names (e.g., bug, enhancement)\n"
         "# milestone: Milestone name\n"
         "# assignees: Comma-separated login names (e.g., alice, bob)\n"
         "#\n"
         "# Everything below the blank line becomes the issue body (optional).\n"
         "#\n" +
         availableLines(availableLabels, availableMilestones, true);
}

std::string buildPRTemplate(const std::string& title, const std::string& head, const std::string& base,
                            const std::vector<std::string>& labels, const std::string& milestone,
                            const std::string& body, const std::vector<api::Label>& availableLabels,
                            const std::vector<api::Milestone>& availableMilestones) {
  // The assignees line goes out empty, and parsePRTemplate clears whatever is typed there.
  return headerAndBody({{"title", title}, {"head", head}, {"base", base}, {"labels", joinList(labels)},
                        {"milestone", milestone}, {"assignees", ""}},
                       body) +
         "# " + horizontalRule(80) + "\n"
         "# Edit the fields above. Title, head, and base are required.\n"
         "#\n"
         "# title:     PR title (required)\n"
         "# head:      Source branch name (required, e.g., feature/my-feature)\n"
         "# base:      Target branch name (required, e.g., main or develop)\n"
         "# labels:    Comma-separated label names (optional)\n"
         "# milestone: Milestone name (optional)\n"
         "# assignees: Comma-separated login names (optional)\n"
         "#\n"
         "# Everything below the blank line becomes the PR description (optional).\n"
         "#\n" +
         availableLines(availableLabels, availableMilestones, false);
}

std::optional<HeaderLine> parseHeaderLine(std::string_view line) { return headerLine(line, kIssueKeys); }

std::optional<HeaderLine> parsePRHeaderLine(std::string_view line) { return headerLine(line, kPRKeys); }

ParsedTemplate parseIssueTemplate(std::string_view text) {
  ParsedTemplate parsed{parseFields(text, parseHeaderLine), ""};
  if (parsed.Fields.Title.empty()) parsed.Error = "empty title, aborting";
  return parsed;
}

ParsedTemplate parsePRTemplate(std::string_view text) {
  ParsedTemplate parsed{parseFields(text, parsePRHeaderLine), ""};
  parsed.Fields.Assignees.clear();  // accepted in the header, not used for pull requests
  if (parsed.Fields.Title.empty()) {
    parsed.Error = "empty title, aborting";
  } else if (parsed.Fields.Head.empty()) {
    parsed.Error = "head branch is required";
  }
  return parsed;
}

std::map<std::string, int64_t> fieldLineNumbers(std::string_view text) {
  std::map<std::string, int64_t> lines;
  int64_t number = 0;
  for (std::string_view line : splitLines(text)) {
    // Comment lines count too, so the numbers match the lines an editor shows.
    ++number;
    if (line.starts_with('#')) continue;
    // Stops at the separator, so a body line such as "title: x" cannot replace the number of the
    // header's title. A line of blanks ends the scan as well.
    if (base::trimSpace(line).empty()) break;
    // Looks for the issue keys, so head and base lines get no entry.
    if (const auto h = parseHeaderLine(line)) lines[h->Key] = number;
  }
  return lines;
}

}  // namespace vorl::cli
