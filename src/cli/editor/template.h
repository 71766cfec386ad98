#pragma once
// The issue and pull-request templates edited in the user's editor: a header of "key: value"
// lines, an empty line, the body, and a block of "#" comment lines that parsing drops. Body
// lines that would read as comments are protected with a backslash ("\## Steps").
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/types.h"

namespace vorl::cli {

/// The fields read back from an edited template. Issue templates leave Head and Base empty;
/// pull-request templates accept an assignees line but leave Assignees empty.
struct TemplateFields {
  std::string Title;
  std::string Head;
  std::string Base;
  std::vector<std::string> Labels;
  std::string Milestone;
  std::vector<std::string> Assignees;
  std::string Body;
  bool operator==(const TemplateFields&) const = default;
};

/// A parsed template: the fields, and why they cannot be used ("empty title, aborting",
/// "head branch is required"), empty when they can.
struct ParsedTemplate {
  TemplateFields Fields;
  std::string Error;
};

/// One "key: value" header line, both sides trimmed.
struct HeaderLine {
  std::string Key;
  std::string Value;
};

/// The issue template: header, body and the comment block listing what the repository offers.
std::string buildIssueTemplate(const std::string& title, const std::vector<std::string>& labels,
                               const std::string& milestone, const std::string& assignees,
                               const std::string& body, const std::vector<api::Label>& availableLabels,
                               const std::vector<api::Milestone>& availableMilestones);

/// The pull-request template; its comment block leaves out empty offer lists.
std::string buildPRTemplate(const std::string& title, const std::string& head, const std::string& base,
                            const std::vector<std::string>& labels, const std::string& milestone,
                            const std::string& body, const std::vector<api::Label>& availableLabels,
                            const std::vector<api::Milestone>& availableMilestones);

/// The fields of an edited issue template; comment lines are dropped, the body trimmed.
ParsedTemplate parseIssueTemplate(std::string_view text);
/// The fields of an edited pull-request template.
ParsedTemplate parsePRTemplate(std::string_view text);

/// The line as an issue header line (keys title, label, labels, milestone, assignees), if it is one.
std::optional<HeaderLine> parseHeaderLine(std::string_view line);
/// The line as a pull-request header line (the issue keys plus head and base), if it is one.
std::optional<HeaderLine> parsePRHeaderLine(std::string_view line);

/// 1-based line of each issue header key as written ("label" stays "label"); the last one wins.
std::map<std::string, int64_t> fieldLineNumbers(std::string_view text);

/// `text` split at every line feed (a text without one is one line).
std::vector<std::string_view> splitLines(std::string_view text);

/// The pieces of a comma-separated value, each trimmed; empty pieces are kept.
std::vector<std::string> splitList(std::string_view value);

/// The pieces joined with ", ".
std::string joinList(const std::vector<std::string>& pieces);

}  // namespace vorl::cli
