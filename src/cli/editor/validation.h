#pragma once
// Checking the labels, milestone and assignees of a saved template against the repository:
// single near matches are corrected in the file and reported, the rest is reported with line
// numbers and the editor is reopened on the first bad line, at most five times in all.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "api/types.h"
#include "cli/editor/template.h"

namespace vorl::cli {

/// One value of a saved template that could not be resolved.
struct FieldError {
  std::string Field;  ///< header key: "labels", "milestone" or "assignees"
  std::string Value;  ///< as typed
  int64_t Line = 0;   ///< 1-based line of the key, 0 when unknown
  std::string Kind;   ///< "unknown" or "ambiguous"
  std::vector<std::string> Candidates;  ///< near misses (unknown) or the names that matched (ambiguous)

  std::string Error() const;
  bool operator==(const FieldError&) const = default;
};

/// One value replaced by its single near match.
struct FieldCorrection {
  std::string Field;
  std::string Original;   ///< as typed
  std::string Corrected;  ///< the repository's spelling
  bool operator==(const FieldCorrection&) const = default;
};

/// The outcome of validating one saved template.
struct ValidationResult {
  std::vector<FieldError> Errors;             ///< in the order labels, milestone, assignees
  std::vector<FieldCorrection> Corrections;   ///< same order
  std::vector<std::string> Labels;            ///< resolved labels in the repository's spelling
  std::string Milestone;                      ///< resolved title, empty when none
  std::vector<std::string> Assignees;         ///< resolved logins

  bool ok() const { return Errors.empty(); }
  /// The smallest line among the errors, 0 when there are none.
  int64_t firstErrorLine() const;
};

enum class TemplateKind { Issue, PullRequest };

/// Runs the editor on a path, at a line when it is > 0; throws when the editor fails.
using EditorRunner = std::function<void(const std::string& path, int64_t line)>;

/// Up to three candidates within edit distance 2 of `value` (ignoring case), nearest first.
std::vector<std::string> nearMisses(std::string_view value, const std::vector<std::string>& candidates);

/// Checks every typed value; assignees only when `users` is not empty (otherwise they are kept
/// as typed). Several exact matches are not ambiguous here: the first is taken.
ValidationResult validateIssueFields(const std::vector<std::string>& labels, const std::string& milestone,
                                     const std::vector<std::string>& assignees,
                                     const std::map<std::string, int64_t>& lines,
                                     const std::vector<api::Label>& availableLabels,
                                     const std::vector<api::Milestone>& availableMilestones,
                                     const std::vector<api::User>& users);

/// "  error: <message>" for each error.
void printValidationErrors(const std::vector<FieldError>& errors, std::ostream& err);

/// "Corrections applied:" and one "  <field>: using <corrected> for <typed>" line each.
void printCorrections(const std::vector<FieldCorrection>& corrections, std::ostream& err);

/// `text` with the corrections written into its labels, milestone and assignees header lines;
/// every other line is kept byte for byte.
std::string applyHeaderCorrections(std::string_view text, const std::vector<FieldCorrection>& corrections,
                                   TemplateKind kind);

/// The report of a validation as comment lines for the reopened editor, one "# vorl: " line
/// per correction and then per error, in the order they are reported on standard error.
std::vector<std::string> reportComments(const ValidationResult& result);

/// `text` with its trailing block of "# vorl: " lines (if any) replaced by `comments`: the
/// report sits at the very end, below the template's comment block, so every header line keeps
/// its number; being comment lines, it never reaches the title or the body.
std::string withReportComments(std::string_view text, const std::vector<std::string>& comments);

/// Edits, parses and (when `validate` is set) checks the template at `path` until it is clean,
/// at most five editor runs; a reopened file ends with the report of the save before. Returns the fields, or nothing when the session was aborted (an
/// empty title or head, or too many attempts; said on `err`).
std::optional<TemplateFields> reEditLoop(const std::string& path, TemplateKind kind,
                                         const std::vector<api::Label>& availableLabels,
                                         const std::vector<api::Milestone>& availableMilestones,
                                         const std::vector<api::User>& users, bool validate,
                                         const EditorRunner& runEditor, std::ostream& err);

}  // namespace vorl::cli
