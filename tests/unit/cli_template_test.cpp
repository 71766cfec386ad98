/*
 * Covers the text file a user edits to create an issue or a pull request, in both directions. The
 * build functions write "key: value" header lines, a blank line, the body and a commented help
 * block; the parse functions read that back into TemplateFields and an error text. The round trip
 * holds because body lines that would read as comments are escaped on writing and unescaped on
 * parsing. The header line parsers and fieldLineNumbers are also tested alone. Most expectations
 * spell out the exact text, so a change of wording in the templates has to be made here too.
 */
#include "cli/editor/template.h"

#include <gtest/gtest.h>

#include "base/timefmt.h"

namespace vorl::cli {
namespace {

// The width counts characters, not bytes: the line-drawing character takes three bytes in UTF-8,
// so rule(56) is 168 bytes long.
std::string rule(int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out += "\u2500";
  return out;
}

// Without a due date DueOn keeps its default, and the templates then list the title alone, with no
// "(due ...)" after it.
api::Milestone milestone(std::string title, std::optional<std::string> due = {}) {
  api::Milestone m;
  m.Title = std::move(title);
  if (due) m.DueOn = base::parseRFC3339(*due);
  return m;
}

// An issue template with nothing to offer still prints both "Available" lines, with "(none)" in
// place of the names. The pull request template leaves the two lines out in the same case.
TEST(Template, IssueTemplateWithEveryInputEmpty) {
  EXPECT_EQ(buildIssueTemplate("", {}, "", "", "", {}, {}),
            "title: \n"
            "labels: \n"
            "milestone: \n"
            "assignees: \n"
            "\n"
            "# " + rule(56) + "\n"
            "# Edit the fields above. All fields are optional except title.\n"
            "#\n"
            "# title:     Issue title (required)\n"
            "# labels:    Comma-separated label names (e.g., bug, enhancement)\n"
            "# milestone: Milestone name\n"
            "# assignees: Comma-separated login names (e.g., alice, bob)\n"
            "#\n"
            "# Everything below the blank line becomes the issue body (optional).\n"
            "#\n"
            "# Available labels: (none)\n"
            "# Available milestones: (none)\n"
            "# Lines starting with '#' are ignored.\n"
            "# Empty title aborts creation.\n");
}

// The sixth argument here is the body. Unlike the issue builder, this one takes no assignees, so
// that field starts empty in the file and is left to the user.
TEST(Template, PRTemplateWithEveryInputEmptyHasNoOfferLines) {
  EXPECT_EQ(buildPRTemplate("", "", "", {}, "", "", {}, {}),
            "title: \n"
            "head: \n"
            "base: \n"
            "labels: \n"
            "milestone: \n"
            "assignees: \n"
            "\n"
            "# " + rule(80) + "\n"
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
            "#\n"
            "# Lines starting with '#' are ignored.\n"
            "# Empty title aborts creation.\n");
}

TEST(Template, FilledTemplatesListLabelsAndMilestonesWithDueDatesInTheServersOffset) {
  const std::vector<api::Label> labels = {{1, "bug", "", ""}, {2, "docs", "", ""}};
  // The offsets are chosen so that a conversion to UTC would change the day: v1 would become
  // 2026-12-30 and v3 would become 2027-01-02. The expected dates are those written in the input.
  const std::vector<api::Milestone> milestones = {milestone("v1", "2026-12-31T00:00:00+01:00"),
                                                  milestone("v2"),
                                                  milestone("v3", "2027-01-01T23:30:00-08:00")};
  const std::string issue =
      buildIssueTemplate("Crash", {"bug", "docs"}, "v1", "alice", "Steps\n\nmore", labels, milestones);
  // The body has no final line feed, so the builder has to add one; otherwise the rule would be
  // glued to "more" and be read as part of the body.
  EXPECT_TRUE(issue.starts_with("title: Crash\nlabels: bug, docs\nmilestone: v1\nassignees: alice\n\n"
                                "Steps\n\nmore\n# " + rule(56) + "\n"));
  EXPECT_NE(issue.find("\n# Available labels: bug, docs\n"
                       "# Available milestones: v1 (due 2026-12-31), v2, v3 (due 2027-01-01)\n"),
            std::string::npos);

  const std::string pr = buildPRTemplate("Fix", "topic", "main", {"bug"}, "v2", "", labels, milestones);
  // With an empty body the comment block follows the blank line at once, with no extra empty line
  // between them.
  EXPECT_TRUE(pr.starts_with("title: Fix\nhead: topic\nbase: main\nlabels: bug\nmilestone: v2\nassignees: \n\n# "));
  EXPECT_NE(pr.find("\n# Available labels: bug, docs\n# Available milestones: v1 (due 2026-12-31), v2, "
                    "v3 (due 2027-01-01)\n# Lines starting"),
            std::string::npos);
}

TEST(Template, UneditedTemplatesParseBackToTheirInputs) {
  const std::vector<api::Label> labels = {{1, "bug", "", ""}};
  // Each line tries one case of the escape. Zero or more backslashes followed by "#" at the start
  // of a line gain one backslash when written and lose one when parsed. A "#" further along the
  // line, or after blanks, needs none, and neither does a backslash before other text.
  const std::string body = "## Steps\n\\# not a heading\n\\\\## two backslashes\n\\plain \\# text\n#\n  # indented";
  const ParsedTemplate issue =
      parseIssueTemplate(buildIssueTemplate("T", {"bug", "x"}, "m", "a, b", body, labels, {}));
  EXPECT_EQ(issue.Error, "");
  // The fields are, in order, title, head, base, labels, milestone, assignees and body. Head and
  // base stay empty for an issue, and the one string "a, b" comes back as two assignees.
  EXPECT_EQ(issue.Fields, (TemplateFields{"T", "", "", {"bug", "x"}, "m", {"a", "b"}, body}));

  const ParsedTemplate pr = parsePRTemplate(buildPRTemplate("T", "h", "b", {"bug"}, "m", body, labels, {}));
  EXPECT_EQ(pr.Error, "");
  EXPECT_EQ(pr.Fields, (TemplateFields{"T", "h", "b", {"bug"}, "m", {}, body}));
}

TEST(Template, BodyLinesThatReadAsCommentsAreProtectedInTheFile) {
  // Looks at the stored form, which a round trip alone can't show. "## Steps" and "\#x" each gain
  // one backslash, while "\y" and " #z" stay as they are because no comment would be seen there.
  const std::string text = buildIssueTemplate("T", {}, "", "", "## Steps\n\\#x\n\\y\n #z", {}, {});
  EXPECT_NE(text.find("\n\n\\## Steps\n\\\\#x\n\\y\n #z\n# "), std::string::npos);
}

TEST(Template, ParsingEdgeCases) {
  // The header ends at the first line that is neither a known key nor a comment. From there on
  // everything is body, even a line such as "labels: bug". Repeated keys differ: list fields add
  // up, while a later title replaces an earlier one, even by an empty value.
  const struct {
    const char* name;
    std::string text;
    TemplateFields want;
    std::string error;
  } cases[] = {
      {"capital key starts the body", "title: T\nLabels: bug\n", {"T", "", "", {}, "", {}, "Labels: bug"}, ""},
      {"empty pieces and a singular key",
       "title: T\nlabels: docs, , feature,\nlabel: extra\n\n",
       {"T", "", "", {"docs", "feature", "extra"}, "", {}, ""},
       ""},
      {"later title wins, colons stay", "title: \ntitle: A: B\n\nbody", {"A: B", "", "", {}, "", {}, "body"}, ""},
      {"later empty title wins", "title: A\ntitle:\n", {"", "", "", {}, "", {}, ""}, "empty title, aborting"},
      {"no empty line after the header", "title: T\nsome text\nlabels: bug",
       {"T", "", "", {}, "", {}, "some text\nlabels: bug"}, ""},
      {"comment lines anywhere are dropped, indented ones kept",
       "# lead\ntitle: T\n\n## Steps\n  ## kept\n\\## typed heading\n# tail",
       {"T", "", "", {}, "", {}, "## kept\n## typed heading"}, ""},
      {"blank-only line starts the body", "title: T\n  \nlabels: bug", {"T", "", "", {}, "", {}, "labels: bug"}, ""},
      {"one line without a line feed", "title: Only", {"Only", "", "", {}, "", {}, ""}, ""},
      {"empty text", "", {}, "empty title, aborting"},
      {"body trimmed, inner blank lines kept", "title: T\n\n\n  first\n\nlast \n\n", {"T", "", "", {}, "", {}, "first\n\nlast"}, ""},
      {"head is no issue key", "title: T\nhead: h\n", {"T", "", "", {}, "", {}, "head: h"}, ""},
  };
  for (const auto& c : cases) {
    // Fields and error are compared in every case, because a failed parse still returns what it
    // read.
    const ParsedTemplate got = parseIssueTemplate(c.text);
    EXPECT_EQ(got.Fields, c.want) << c.name;
    EXPECT_EQ(got.Error, c.error) << c.name;
  }
}

// The title is checked before the head, so a text lacking both reports only the title. An empty
// base gives no error at this stage, and "label" is accepted as another spelling of "labels".
TEST(Template, PullRequestParsing) {
  const struct {
    std::string text;
    TemplateFields want;
    std::string error;
  } cases[] = {
      {"title: T\nhead: h\nbase: \nassignees: alice\nlabel: x\n", {"T", "h", "", {"x"}, "", {}, ""}, ""},
      {"title: T\nhead:\nbase: main\n", {"T", "", "main", {}, "", {}, ""}, "head branch is required"},
      {"title:\nhead:\n", {}, "empty title, aborting"},
  };
  for (const auto& c : cases) {
    const ParsedTemplate got = parsePRTemplate(c.text);
    EXPECT_EQ(got.Fields, c.want) << c.text;
    EXPECT_EQ(got.Error, c.error) << c.text;
  }
}

// The first colon splits the line and blanks around both parts are trimmed, so a value may hold
// colons itself. Keys are matched in lower case only, and head and base are known to the pull
// request parser alone.
TEST(Template, HeaderLines) {
  const struct {
    std::string line;
    bool issue;
    bool pr;
    std::string key, value;
  } cases[] = {
      {"  title  :  A: B ", true, true, "title", "A: B"},
      {"label: x", true, true, "label", "x"},
      {"head: topic", false, true, "head", "topic"},
      {"base:", false, true, "base", ""},
      {"Title: x", false, false, "", ""},
      {"no colon here", false, false, "", ""},
      {"reviewers: bob", false, false, "", ""},
  };
  for (const auto& c : cases) {
    const auto issue = parseHeaderLine(c.line);
    const auto pr = parsePRHeaderLine(c.line);
    EXPECT_EQ(issue.has_value(), c.issue) << c.line;
    ASSERT_EQ(pr.has_value(), c.pr) << c.line;
    // Key and value are read from the pull request result because, in this table, it accepts every
    // line that the issue parser accepts.
    if (pr) {
      EXPECT_EQ(pr->Key, c.key);
      EXPECT_EQ(pr->Value, c.value);
    }
  }
}

TEST(Template, FieldLineNumbers) {
  using Lines = std::map<std::string, int64_t>;
  EXPECT_EQ(fieldLineNumbers("# one\n# two\ntitle: T\nlabels: a\n"), (Lines{{"title", 3}, {"labels", 4}}));
  // Unknown lines are passed over; the first blank line ends the header; keys stay as written.
  EXPECT_EQ(fieldLineNumbers("title: T\nhead: h\nlabel: a\nmilestone: m\ntitle: again\n \nassignees: x"),
            (Lines{{"title", 5}, {"label", 3}, {"milestone", 4}}));
  EXPECT_EQ(fieldLineNumbers(buildPRTemplate("T", "h", "b", {}, "", "", {}, {})),
            (Lines{{"title", 1}, {"labels", 4}, {"milestone", 5}, {"assignees", 6}}));
}

}  // namespace
}  // namespace vorl::cli
