/*
 * Takes a template file through repeated rounds of editing, parsing and checking until its labels,
 * milestone and assignees resolve. After each editor run the file is read back and
 * validateIssueFields sorts the typed values into resolved names, corrections and errors.
 * Corrections are written into the header lines in place, errors go into a comment block at the
 * end, and the next run starts at the first bad line. Only the file, the start line and the
 * attempt count pass from one round to the next, so the file must be rewritten before the editor
 * reopens.
 */
#include "cli/editor/validation.h"

#include <algorithm>
#include <utility>

#include "base/error.h"
#include "base/file.h"
#include "base/quote.h"
#include "base/utf8.h"
#include "cli/names/match.h"

namespace vorl::cli {
namespace {

// The first edit counts too, so the user gets at most four reopenings.
constexpr int kMaxEditorRuns = 5;
// Shared by the code that writes the report and the code that finds the old one. It has to begin
// with '#', because applyHeaderCorrections passes over such lines without ending the header.
constexpr std::string_view kReportPrefix = "# vorl: ";

int64_t lineOf(const std::map<std::string, int64_t>& lines, const std::string& key) {
  const auto it = lines.find(key);
  return it == lines.end() ? 0 : it->second;
}

// Resolves one typed value of `field` against `candidates`: an exact match, or a single
// near match that is recorded as a correction; anything else is recorded as an error.
std::optional<std::string> resolveValue(const std::string& value, const std::string& field, int64_t line,
                                        const std::vector<std::string>& candidates, ValidationResult& result) {
  const Match m = matchCandidates(value, candidates);
  if (m.kind == kMatchNone) {
    result.Errors.push_back({field, value, line, "unknown", nearMisses(value, candidates)});
    return std::nullopt;
  }
  // The positions are indexes into `candidates`. Reading the front one relies on matchCandidates
  // giving at least one position for each kind other than kMatchNone.
  const std::string& first = candidates[static_cast<std::size_t>(m.positions.front())];
  if (m.kind == kMatchExact) return first;
  if (m.positions.size() == 1) {
    result.Corrections.push_back({field, value, first});
    return first;
  }
  result.Errors.push_back({field, value, line, "ambiguous", candidateNames(candidates, m.positions)});
  return std::nullopt;
}

// Appends the names in typed order and leaves out those that failed, whose errors are in `result`.
// All values of a field share the line of its key, and duplicates are kept.
void resolveAll(const std::vector<std::string>& values, const std::string& field,
                const std::map<std::string, int64_t>& lines, const std::vector<std::string>& candidates,
                ValidationResult& result, std::vector<std::string>& resolved) {
  for (const std::string& v : values) {
    if (auto name = resolveValue(v, field, lineOf(lines, field), candidates, result)) {
      resolved.push_back(std::move(*name));
    }
  }
}

// "key: a, b" with each piece replaced by its correction, when it has one.
std::string correctedList(std::string_view key, std::string_view value,
                          const std::map<std::string, std::string>& corrections) {
  // Pieces are looked up by their typed spelling. With Bgu corrected to bug, the value "Bgu, docs"
  // becomes the pieces bug and docs; the list is joined anew, so the typed spacing is not kept.
  std::vector<std::string> pieces = splitList(value);
  for (std::string& piece : pieces) {
    if (const auto it = corrections.find(piece); it != corrections.end()) piece = it->second;
  }
  return std::string(key) + ": " + joinList(pieces);
}

}  // namespace

std::string FieldError::Error() const {
  const std::string what = Field + " " + base::quote(Value) + " (line " + std::to_string(Line);
  if (Kind == "unknown") return "unknown " + what + (Candidates.empty() ? ")" : "; did you mean: " + joinList(Candidates) + ")");
  if (Kind == "ambiguous") return "ambiguous " + what + "; matches: " + joinList(Candidates) + ")";
  return Kind + " " + what + ")";
}

int64_t ValidationResult::firstErrorLine() const {
  // min_element on an empty list would give end(), which must not be dereferenced.
  if (Errors.empty()) return 0;
  return std::min_element(Errors.begin(), Errors.end(),
                          [](const FieldError& a, const FieldError& b) { return a.Line < b.Line; })
      ->Line;
}

std::vector<std::string> nearMisses(std::string_view value, const std::vector<std::string>& candidates) {
  const std::string want = base::toLowerUnicode(value);
  std::vector<Fuzzy> kept;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const int64_t d = levenshtein(want, base::toLowerUnicode(candidates[i]));
    // The index is kept rather than the lowered text, so that the suggestion can be given in the
    // candidate's own spelling.
    if (d <= 2) kept.push_back({static_cast<int64_t>(i), d});
  }
  // An exchange sort by distance: equal distances are never swapped with each other directly,
  // but a swap may carry an entry past its equals. The order of suggestions follows from it.
  for (std::size_t j = 0; j + 1 < kept.size(); ++j) {
    // For example, a, b and c at distances 2, 2 and 1: c is swapped with a, giving c, b, a, so b
    // now comes before a although it stood after it.
    for (std::size_t k = j + 1; k < kept.size(); ++k) {
      if (kept[k].dist < kept[j].dist) std::swap(kept[j], kept[k]);
    }
  }
  std::vector<std::string> out;
  for (std::size_t i = 0; i < kept.size() && i < 3; ++i) {
    out.push_back(candidates[static_cast<std::size_t>(kept[i].idx)]);
  }
  return out;
}

ValidationResult validateIssueFields(const std::vector<std::string>& labels, const std::string& milestone,
                                     const std::vector<std::string>& assignees,
                                     const std::map<std::string, int64_t>& lines,
                                     const std::vector<api::Label>& availableLabels,
                                     const std::vector<api::Milestone>& availableMilestones,
                                     const std::vector<api::User>& users) {
  ValidationResult result;
  // The three fields are checked in this order because Errors and Corrections are filled as they
  // are met, and both reports print them in that order.
  resolveAll(labels, "labels", lines, labelNames(availableLabels), result, result.Labels);

  // An empty milestone means none was typed, so it stays empty and is not an error.
  if (!milestone.empty()) {
    std::vector<std::string> titles;
    for (const api::Milestone& m : availableMilestones) titles.push_back(m.Title);
    std::vector<std::string> resolved;
    resolveAll({milestone}, "milestone", lines, titles, result, resolved);
    if (!resolved.empty()) result.Milestone = resolved.front();
  }

  if (users.empty()) {
    result.Assignees = assignees;  // nothing to check against: keep them as typed
  } else {
    std::vector<std::string> logins;
    for (const api::User& u : users) logins.push_back(u.Login);
    resolveAll(assignees, "assignees", lines, logins, result, result.Assignees);
  }
  return result;
}

void printValidationErrors(const std::vector<FieldError>& errors, std::ostream& err) {
  for (const FieldError& e : errors) err << "  error: " << e.Error() << "\n";
}

// The heading is printed even for an empty list, so the caller has to check that there are
// corrections.
void printCorrections(const std::vector<FieldCorrection>& corrections, std::ostream& err) {
  err << "Corrections applied:\n";
  for (const FieldCorrection& c : corrections) {
    err << "  " << c.Field << ": using " << base::quote(c.Corrected) << " for " << base::quote(c.Original) << "\n";
  }
}

std::string applyHeaderCorrections(std::string_view text, const std::vector<FieldCorrection>& corrections,
                                   TemplateKind kind) {
  std::map<std::string, std::string> labels, assignees;
  std::optional<std::string> milestone;
  for (const FieldCorrection& c : corrections) {
    if (c.Field == "labels") labels[c.Original] = c.Corrected;
    if (c.Field == "assignees") assignees[c.Original] = c.Corrected;
    if (c.Field == "milestone") milestone = c.Corrected;
  }
  const auto header = kind == TemplateKind::Issue ? parseHeaderLine : parsePRHeaderLine;

  std::string out;
  bool inHeader = true;
  bool first = true;
  for (std::string_view line : splitLines(text)) {
    // Newlines go between the lines, not after each one. Text ending in a newline splits into a
    // last empty piece, which brings that newline back.
    if (!first) out += '\n';
    first = false;
    std::optional<HeaderLine> h;
    // Comment lines are copied and do not end the header. The first blank or unrecognised line
    // ends it for good, so a body line such as "labels: x" is left alone.
    if (inHeader && !line.starts_with('#')) {
      h = base::trimSpace(line).empty() ? std::nullopt : header(line);
      inHeader = h.has_value();
    }
    if (h && h->Key == "labels") {
      out += correctedList("labels", h->Value, labels);
    } else if (h && h->Key == "assignees" && !assignees.empty()) {
      out += correctedList("assignees", h->Value, assignees);
    } else if (h && h->Key == "milestone" && milestone) {
      out += "milestone: " + *milestone;
    } else {
      out += line;
    }
  }
  return out;
}

std::vector<std::string> reportComments(const ValidationResult& result) {
  std::vector<std::string> comments;
  const auto comment = [&](std::string_view text) { comments.emplace_back(kReportPrefix).append(text); };
  for (const FieldCorrection& c : result.Corrections) {
    comment("corrected " + c.Field + " " + base::quote(c.Original) + " to " + base::quote(c.Corrected));
  }
  for (const FieldError& e : result.Errors) comment(e.Error());
  return comments;
}

std::string withReportComments(std::string_view text, const std::vector<std::string>& comments) {
  std::vector<std::string_view> lines = splitLines(text);
  // Relies on splitLines returning at least one piece, even for empty text.
  if (lines.back().empty()) lines.pop_back();  // the end of the last line, not a line
  // The old report: the last lines, from the first "# vorl: " line of the trailing run of such
  // lines and blank ones (which the user may have added below it).
  const auto isReport = [](std::string_view l) { return l.starts_with(kReportPrefix); };
  // Walks back over report and blank lines, then forward to the first report line. For "# help",
  // "", "# vorl: x", "" it stops at 1, moves on to 2 and keeps the first two lines. Without a
  // report it ends at the size and nothing is cut.
  std::size_t start = lines.size();
  while (start > 0 && (isReport(lines[start - 1]) || base::trimSpace(lines[start - 1]).empty())) --start;
  while (start < lines.size() && !isReport(lines[start])) ++start;
  if (start < lines.size()) lines.resize(start);
  std::string out;
  // Each line gets a newline, even a last one that had none, so the first comment cannot run on
  // from the user's text.
  for (std::string_view line : lines) (out += line) += '\n';
  for (const std::string& comment : comments) out += comment + '\n';
  return out;
}

std::optional<TemplateFields> reEditLoop(const std::string& path, TemplateKind kind,
                                         const std::vector<api::Label>& availableLabels,
                                         const std::vector<api::Milestone>& availableMilestones,
                                         const std::vector<api::User>& users, bool validate,
                                         const EditorRunner& runEditor, std::ostream& err) {
  int64_t startLine = 0;
  // There is no loop condition: the body leaves by a return or an exception, and the last attempt
  // cannot reopen.
  for (int attempt = 1;; ++attempt) {
    try {
      runEditor(path, startLine);
    } catch (const std::exception& e) {
      throw base::wrap("editor", e);
    }
    const std::string text = base::readFile(path);
    ParsedTemplate parsed = kind == TemplateKind::Issue ? parseIssueTemplate(text) : parsePRTemplate(text);
    // A template that does not parse ends the session at once; only validation errors reopen the
    // editor.
    if (!parsed.Error.empty()) {
      err << "Aborting.\n";
      return std::nullopt;
    }
    TemplateFields& fields = parsed.Fields;
    if (!validate) return fields;

    // Line numbers come from the text as saved. They still hold in the rewritten file, because
    // corrections replace lines in place and the report is added at the end.
    const ValidationResult result =
        validateIssueFields(fields.Labels, fields.Milestone, fields.Assignees, fieldLineNumbers(text),
                            availableLabels, availableMilestones, users);
    // False on the fifth run even with errors left. Corrections are still written then, but no
    // report is added, as no editor will show it.
    const bool reopen = !result.ok() && attempt < kMaxEditorRuns;
    if (!result.Corrections.empty() || reopen) {
      std::string updated =
          result.Corrections.empty() ? text : applyHeaderCorrections(text, result.Corrections, kind);
      if (reopen) updated = withReportComments(updated, reportComments(result));
      try {
        base::writeFile(path, updated);
      } catch (const std::exception& e) {
        throw base::wrap(result.Corrections.empty() ? "writing the report" : "writing corrections", e);
      }
    }
    if (!result.Corrections.empty()) {
      printCorrections(result.Corrections, err);
      // These lists lack the values that failed. That does no harm, since with errors left the
      // fields are not returned but parsed again from the file or dropped.
      fields.Labels = result.Labels;
      fields.Milestone = result.Milestone;
      if (kind == TemplateKind::Issue) fields.Assignees = result.Assignees;
    }
    if (result.ok()) return fields;
    if (!reopen) {
      err << "Too many re-edit attempts, aborting.\n";
      return std::nullopt;
    }
    err << "Validation errors:\n";
    printValidationErrors(result.Errors, err);
    startLine = result.firstErrorLine();
  }
}

}  // namespace vorl::cli
