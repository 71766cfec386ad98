/*
 * Tests the checks on labels, milestone and assignees typed into an issue or pull-request
 * template, and the loop that reopens the editor until they pass. A validation result feeds three
 * outputs: messages on the error stream, corrected header lines written back to the file, and "#
 * vorl:" comments at its end. The loop tests drive all of this through ScriptedSession, which
 * plays the editor by saving prepared texts and keeps what it was shown. Line numbers tie the
 * parts together: an error carries the line of its header, and the next run opens at the smallest.
 */
#include "cli/editor/validation.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/error.h"
#include "base/file.h"
#include "base/tempfile.h"
#include "error_of.h"

namespace vorl::cli {
namespace {

std::vector<api::Label> labels(const std::vector<std::string>& names) {
  std::vector<api::Label> out;
  for (std::size_t i = 0; i < names.size(); ++i) out.push_back({static_cast<int64_t>(i + 1), names[i], "", ""});
  return out;
}

std::vector<api::Milestone> milestones(const std::vector<std::string>& titles) {
  std::vector<api::Milestone> out;
  for (const std::string& t : titles) out.emplace_back().Title = t;
  return out;
}

std::vector<api::User> users(const std::vector<std::string>& logins) {
  std::vector<api::User> out;
  for (const std::string& l : logins) out.push_back({l, ""});
  return out;
}

// A stable sort would keep "abce" ahead of "abcf", so swapping the algorithm changes the
// suggestions users see. "abxy" is within reach at distance 2 but falls to the limit of three.
TEST(EditorValidation, NearMissesNearestFirstByExchangeSortAtMostThree) {
  // Distances 1, 1, 0, 2: the exchange that brings "Abcd" forward moves "abce" behind "abcf".
  EXPECT_EQ(nearMisses("ABCD", {"abce", "abcf", "Abcd", "abxy", "zzzz"}),
            (std::vector<std::string>{"Abcd", "abcf", "abce"}));
  // No length rule: a one-letter value still gets one-letter suggestions.
  EXPECT_EQ(nearMisses("q", {"a", "long-name"}), (std::vector<std::string>{"a"}));
  // Three edits from "bug" and four from "docs" are too far, while the next test corrects "do" to
  // "docs" across two.
  EXPECT_EQ(nearMisses("zzz", {"bug", "docs"}), (std::vector<std::string>{}));
}

TEST(EditorValidation, ValidateSortsValuesIntoResolvedCorrectedAndErrors) {
  // "do" becomes "docs", the one label that begins with it, although "Dup" is two edits away as
  // well. "q" is one edit from "a" and still stays an error: a suggestion alone does not make a
  // correction.
  const ValidationResult r = validateIssueFields(
      {"bgu", "docs", "qqqq", "wontfx", "DUP", "do", "q"}, "v1.0", {"alcie", "bob", "carol"},
      {{"labels", 2}, {"milestone", 3}}, labels({"bug", "docs", "wontfix", "wontfux", "Dup", "dup", "a"}),
      milestones({"v1.0.0", "v2"}), users({"alice", "bob"}));
  // Errors follow field order, then the order of values within the field. The assignees have no
  // entry in the line map, so their line is 0.
  EXPECT_EQ(r.Errors, (std::vector<FieldError>{
                          {"labels", "qqqq", 2, "unknown", {}},
                          {"labels", "wontfx", 2, "ambiguous", {"wontfix", "wontfux"}},
                          {"labels", "q", 2, "unknown", {"a"}},
                          {"assignees", "carol", 0, "unknown", {}},
                      }));
  EXPECT_EQ(r.Corrections, (std::vector<FieldCorrection>{
                               {"labels", "bgu", "bug"},
                               {"labels", "do", "docs"},
                               {"milestone", "v1.0", "v1.0.0"},
                               {"assignees", "alcie", "alice"},
                           }));
  // Rejected values are left out and duplicates kept: "docs" appears once as typed and once from
  // "do". "DUP" matches "Dup", the first of two labels equal but for case, and counts as no
  // correction.
  EXPECT_EQ(r.Labels, (std::vector<std::string>{"bug", "docs", "Dup", "docs"}));
  EXPECT_EQ(r.Milestone, "v1.0.0");
  EXPECT_EQ(r.Assignees, (std::vector<std::string>{"alice", "bob"}));
  EXPECT_FALSE(r.ok());
  // The smallest line of all the errors, not the line of the first one: here 2, 2, 2 and 0 give 0.
  EXPECT_EQ(r.firstErrorLine(), 0);
}

TEST(EditorValidation, ValidateMilestoneAndUncheckedAssignees) {
  // The last argument is empty, so assignees go unchecked and "anyone" passes through as typed.
  const ValidationResult unknown =
      validateIssueFields({}, "nope", {"anyone"}, {{"milestone", 3}}, {}, milestones({"v1", "v2"}), {});
  EXPECT_EQ(unknown.Errors, (std::vector<FieldError>{{"milestone", "nope", 3, "unknown", {}}}));
  EXPECT_EQ(unknown.firstErrorLine(), 3);
  EXPECT_EQ(unknown.Milestone, "");
  EXPECT_EQ(unknown.Assignees, (std::vector<std::string>{"anyone"}));

  const ValidationResult clean = validateIssueFields({}, "", {}, {}, {}, {}, {});
  EXPECT_TRUE(clean.ok());
  EXPECT_EQ(clean.firstErrorLine(), 0);
}

TEST(EditorValidation, MessagesAndReports) {
  const struct {
    FieldError e;
    std::string want;
  } cases[] = {
      {{"labels", "bgu\"", 2, "unknown", {"bug", "bag"}}, "unknown labels \"bgu\\\"\" (line 2; did you mean: bug, bag)"},
      {{"milestone", "nope", 3, "unknown", {}}, "unknown milestone \"nope\" (line 3)"},
      {{"assignees", "al", 0, "ambiguous", {"alice", "alan"}}, "ambiguous assignees \"al\" (line 0; matches: alice, alan)"},
      {{"labels", "x", 5, "odd", {"y"}}, "odd labels \"x\" (line 5)"},
  };
  std::vector<FieldError> errors;
  std::string printed;
  for (const auto& c : cases) {
    EXPECT_EQ(c.e.Error(), c.want);
    errors.push_back(c.e);
    printed += "  error: " + c.want + "\n";
  }
  std::ostringstream err;
  printValidationErrors(errors, err);
  EXPECT_EQ(err.str(), printed);

  std::ostringstream notes;
  printCorrections({{"labels", "bgu", "bug"}, {"milestone", "v1", "v1.0"}}, notes);
  EXPECT_EQ(notes.str(), "Corrections applied:\n  labels: using \"bug\" for \"bgu\"\n  milestone: using \"v1.0\" for \"v1\"\n");
}

TEST(EditorValidation, HeaderCorrectionsRewriteOnlyTheirLines) {
  // The "bgu" in the title and the one under the blank line must survive, as must "label:", which
  // is not the labels key. In the labels line "alcie" stays because its correction belongs to
  // assignees. A rewritten list is joined with ", " and keeps its empty item: "docs ,, alcie"
  // becomes "docs, , alcie".
  const std::string text =
      "# note\n"
      "title: Fix labels: bgu\n"
      "label: bgu\n"
      "labels: bgu,  docs ,, alcie\n"
      "milestone: v1\n"
      "assignees:  alcie ,bob\n"
      "\n"
      "labels: bgu\n";
  EXPECT_EQ(applyHeaderCorrections(text,
                                   {{"labels", "bgu", "bug"}, {"assignees", "alcie", "alice"}, {"milestone", "v1", "v1.0"}},
                                   TemplateKind::Issue),
            "# note\n"
            "title: Fix labels: bgu\n"
            "label: bgu\n"
            "labels: bug, docs, , alcie\n"
            "milestone: v1.0\n"
            "assignees: alice, bob\n"
            "\n"
            "labels: bgu\n");
  // Without an assignee or milestone correction those lines stay byte for byte.
  EXPECT_EQ(applyHeaderCorrections(text, {{"labels", "docs", "Docs"}}, TemplateKind::Issue),
            "# note\ntitle: Fix labels: bgu\nlabel: bgu\nlabels: bgu, Docs, , alcie\nmilestone: v1\n"
            "assignees:  alcie ,bob\n\nlabels: bgu\n");

  // Pull-request headers carry head and base lines before the labels.
  const std::string pr = "title: T\nhead: h\nbase:  b \nlabels: bgu\n";
  EXPECT_EQ(applyHeaderCorrections(pr, {{"labels", "bgu", "bug"}}, TemplateKind::PullRequest),
            "title: T\nhead: h\nbase:  b \nlabels: bug\n");
  // Read as an issue, the text comes back unchanged, since the labels line stands behind head and
  // base lines that issues do not have.
  EXPECT_EQ(applyHeaderCorrections(pr, {{"labels", "bgu", "bug"}}, TemplateKind::Issue), pr);
}

TEST(EditorValidation, ReportCommentsFollowTheOrderOfTheReport) {
  // Corrections come before errors, each group in its own order, and every line starts with "#" so
  // that the parser skips it as a comment.
  ValidationResult result;
  result.Corrections = {{"labels", "bgu", "bug"}, {"assignees", "alcie", "alice"}};
  result.Errors = {{"labels", "zzz", 2, "unknown", {}}, {"milestone", "v", 3, "ambiguous", {"v1", "v2"}}};
  EXPECT_EQ(reportComments(result), (std::vector<std::string>{
                                        "# vorl: corrected labels \"bgu\" to \"bug\"",
                                        "# vorl: corrected assignees \"alcie\" to \"alice\"",
                                        "# vorl: unknown labels \"zzz\" (line 2)",
                                        "# vorl: ambiguous milestone \"v\" (line 3; matches: v1, v2)",
                                    }));
  EXPECT_EQ(reportComments({}), std::vector<std::string>{});
}

TEST(EditorValidation, ReportCommentsReplaceOnlyTheTrailingReport) {
  const std::vector<std::string> report = {"# vorl: new one", "# vorl: new two"};
  const std::string added = "# vorl: new one\n# vorl: new two\n";
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {"title: T\n\n# comment\n", "title: T\n\n# comment\n" + added},
      {"title: T\n\n# comment", "title: T\n\n# comment\n" + added},
      {"", added},
      // an earlier report goes, with blank lines typed below it, but not the blank line above it
      {"title: T\n\n# comment\n# vorl: old\n", "title: T\n\n# comment\n" + added},
      {"title: T\n\n# vorl: old\n\n  \n# vorl: older\n\n", "title: T\n\n" + added},
      // the body's own lines, escaped "#" lines and "vorl:" text included, stay
      {"title: T\n\n\\# vorl: mine\nvorl: noted\n# vorl: old\n",
       "title: T\n\n\\# vorl: mine\nvorl: noted\n" + added},
      {"title: T\n\n# vorl: a comment above the body\nbody\n",
       "title: T\n\n# vorl: a comment above the body\nbody\n" + added},
      {"title: T\n\nbody\n\n", "title: T\n\nbody\n\n" + added},
  };
  for (const auto& c : cases) {
    const std::string out = withReportComments(c.text, report);
    EXPECT_EQ(out, c.want) << c.text;
    // The report may not reach the body or move a header line; otherwise each re-edit would feed
    // the last report back as text and errors would point at the wrong line.
    EXPECT_EQ(parseIssueTemplate(out).Fields, parseIssueTemplate(c.text).Fields) << c.text;
    EXPECT_EQ(fieldLineNumbers(out), fieldLineNumbers(c.text)) << c.text;
  }
}

// A template file and an "editor" that replaces its content with the next scripted save
// (or leaves it alone for an empty entry), recording the line it was asked to open at and
// the file as it found it.
struct ScriptedSession {
  base::TempFile file{"vorl-test-", ".md"};
  // Entry i is what run i saves; runs beyond the end leave the file as it is.
  std::vector<std::string> saves;
  std::vector<int64_t> lines;
  std::vector<std::string> seen;
  std::ostringstream err;

  // The default user list is a temporary that lives until the call's full expression ends, and the
  // loop is done by then. An empty list turns the assignee check off.
  std::optional<TemplateFields> run(const std::string& initial, TemplateKind kind, bool validate = true,
                                    const std::vector<api::User>& assignable = users({"alice", "bob"})) {
    file.write(initial);
    const EditorRunner editor = [this](const std::string& path, int64_t line) {
      EXPECT_EQ(path, file.path());
      // Counted before the push, so the first run is 0. The file is read before the save, which
      // makes seen the view a user would get on opening.
      const std::size_t run = lines.size();
      lines.push_back(line);
      seen.push_back(base::readFile(path));
      if (run < saves.size() && !saves[run].empty()) base::writeFile(path, saves[run]);
    };
    return reEditLoop(file.path(), kind, labels({"bug", "docs"}), milestones({"v1", "v2"}), assignable, validate,
                      editor, err);
  }
};

TEST(EditorValidation, LoopWritesCorrectionsBackAndReportsThem) {
  ScriptedSession s;
  const auto fields = s.run("title: T\nlabels: bgu, docs\nmilestone: v2\nassignees: alcie, bbo, bob\n\n\\## Steps\n",
                            TemplateKind::Issue);
  ASSERT_TRUE(fields);
  // Duplicates stay: "bbo" is corrected to "bob" next to the "bob" already typed. The backslash
  // that protects the "#" goes from the field but remains in the file.
  EXPECT_EQ(*fields, (TemplateFields{"T", "", "", {"bug", "docs"}, "v2", {"alice", "bob", "bob"}, "## Steps"}));
  EXPECT_EQ(s.lines, (std::vector<int64_t>{0}));
  EXPECT_EQ(s.file.read(), "title: T\nlabels: bug, docs\nmilestone: v2\nassignees: alice, bob, bob\n\n\\## Steps\n");
  EXPECT_EQ(s.err.str(),
            "Corrections applied:\n"
            "  labels: using \"bug\" for \"bgu\"\n"
            "  assignees: using \"alice\" for \"alcie\"\n"
            "  assignees: using \"bob\" for \"bbo\"\n");
}

TEST(EditorValidation, LoopReopensAtTheFirstBadLineAndKeepsEarlierCorrections) {
  ScriptedSession s;
  s.saves = {"", "title: T\nlabels: bug, bgu\nmilestone: v1\nassignees: someone\n"};
  const auto fields = s.run("title: T\nlabels: zzz\nmilestone: nope\nassignees: \n", TemplateKind::Issue, true, {});
  ASSERT_TRUE(fields);
  EXPECT_EQ(*fields, (TemplateFields{"T", "", "", {"bug", "bug"}, "v1", {"someone"}, ""}));
  EXPECT_EQ(s.lines, (std::vector<int64_t>{0, 2}));
  EXPECT_EQ(s.err.str(),
            "Validation errors:\n"
            "  error: unknown labels \"zzz\" (line 2)\n"
            "  error: unknown milestone \"nope\" (line 3)\n"
            "Corrections applied:\n"
            "  labels: using \"bug\" for \"bgu\"\n");
}

TEST(EditorValidation, LoopGivesUpAfterFiveRuns) {
  ScriptedSession s;
  const auto fields = s.run("# head\ntitle: T\nlabels: bgu, zzz\n", TemplateKind::Issue);
  EXPECT_FALSE(fields);
  EXPECT_EQ(s.lines, (std::vector<int64_t>{0, 3, 3, 3, 3}));
  std::string want;
  // Five runs give four reports: the fifth failure prints the abort message instead. The
  // correction shows once because the file holds "bug" from then on.
  for (int i = 0; i < 4; ++i) {
    want += std::string(i == 0 ? "Corrections applied:\n  labels: using \"bug\" for \"bgu\"\n" : "") +
            "Validation errors:\n  error: unknown labels \"zzz\" (line 3)\n";
  }
  EXPECT_EQ(s.err.str(), want + "Too many re-edit attempts, aborting.\n");
  // Each reopened file carries the report of the save before it, the old one replaced.
  const std::string corrected = "# head\ntitle: T\nlabels: bug, zzz\n";
  const std::string unknown = "# vorl: unknown labels \"zzz\" (line 3)\n";
  EXPECT_EQ(s.seen[1], corrected + "# vorl: corrected labels \"bgu\" to \"bug\"\n" + unknown);
  for (int run = 2; run < 5; ++run) EXPECT_EQ(s.seen[static_cast<std::size_t>(run)], corrected + unknown);
}

TEST(EditorValidation, LoopReopensWithTheReportBelowTheTemplateAndKeepsItOutOfTheFields) {
  ScriptedSession s;
  const std::string initial = buildIssueTemplate("", {}, "", "", "", labels({"bug", "docs"}), milestones({"v1", "v2"}));
  const std::string header = "title: T\nlabels: bgu, zzz\nmilestone: v\nassignees: alcie\n\n";
  const std::string body = "\\# vorl: steps\nvorl: noted\n\n";
  // From the first ruled line on, this is the template's own comment block, which must stay
  // between the body and the report.
  const std::string comments = initial.substr(initial.find("# \u2500"));
  const std::string report =
      "# vorl: corrected labels \"bgu\" to \"bug\"\n"
      "# vorl: corrected assignees \"alcie\" to \"alice\"\n"
      "# vorl: unknown labels \"zzz\" (line 2)\n"
      "# vorl: ambiguous milestone \"v\" (line 3; matches: v1, v2)\n";
  s.saves = {header + body + comments, ""};
  s.saves.push_back("title: T\nlabels: bug\nmilestone: v2\nassignees: alice\n\n" + body + comments + report);
  const auto fields = s.run(initial, TemplateKind::Issue);
  ASSERT_TRUE(fields);
  EXPECT_EQ(s.seen[0], initial);
  EXPECT_EQ(s.seen[1], "title: T\nlabels: bug, zzz\nmilestone: v\nassignees: alice\n\n" + body + comments + report);
  // The corrected lines are gone from the second report, because the file already holds the
  // corrected values and there is nothing left to correct.
  EXPECT_EQ(s.seen[2], "title: T\nlabels: bug, zzz\nmilestone: v\nassignees: alice\n\n" + body + comments +
                           "# vorl: unknown labels \"zzz\" (line 2)\n"
                           "# vorl: ambiguous milestone \"v\" (line 3; matches: v1, v2)\n");
  EXPECT_EQ(s.lines, (std::vector<int64_t>{0, 2, 2}));
  EXPECT_EQ(*fields, (TemplateFields{"T", "", "", {"bug"}, "v2", {"alice"}, "# vorl: steps\nvorl: noted"}));
  EXPECT_EQ(s.err.str(),
            "Corrections applied:\n"
            "  labels: using \"bug\" for \"bgu\"\n"
            "  assignees: using \"alice\" for \"alcie\"\n"
            "Validation errors:\n"
            "  error: unknown labels \"zzz\" (line 2)\n"
            "  error: ambiguous milestone \"v\" (line 3; matches: v1, v2)\n"
            "Validation errors:\n"
            "  error: unknown labels \"zzz\" (line 2)\n"
            "  error: ambiguous milestone \"v\" (line 3; matches: v1, v2)\n");
}

TEST(EditorValidation, LoopAbortsOnARejectedFile) {
  // An empty title or head ends the loop at once, even with "zzz" among the labels: the fields are
  // not checked, and no validation error is printed.
  const struct {
    TemplateKind kind;
    std::string save;
  } cases[] = {
      {TemplateKind::Issue, "title: \nlabels: zzz\n"},
      {TemplateKind::PullRequest, "title: T\nhead: \nbase: main\n"},
  };
  for (const auto& c : cases) {
    ScriptedSession s;
    s.saves = {c.save};
    EXPECT_FALSE(s.run("title: T\n", c.kind)) << c.save;
    EXPECT_EQ(s.err.str(), "Aborting.\n");
  }
}

TEST(EditorValidation, LoopWithoutValidationAndForPullRequests) {
  ScriptedSession plain;
  const auto unchecked = plain.run("title: T\nlabels: bgu\nassignees: nobody\n", TemplateKind::Issue, false);
  ASSERT_TRUE(unchecked);
  EXPECT_EQ(*unchecked, (TemplateFields{"T", "", "", {"bgu"}, "", {"nobody"}, ""}));
  EXPECT_EQ(plain.err.str(), "");

  ScriptedSession pr;
  // The empty base is accepted, unlike the empty head in the test above.
  const auto fields = pr.run(buildPRTemplate("T", "topic", "", {"bgu"}, "", "", {}, {}), TemplateKind::PullRequest);
  ASSERT_TRUE(fields);
  EXPECT_EQ(*fields, (TemplateFields{"T", "topic", "", {"bug"}, "", {}, ""}));
  EXPECT_TRUE(pr.file.read().starts_with("title: T\nhead: topic\nbase: \nlabels: bug\nmilestone: \n"));
}

TEST(EditorValidation, LoopReportsEditorFailures) {
  ScriptedSession s;
  s.file.write("title: T\n");
  // ScriptedSession::run installs its own editor, so this test calls the loop itself. The loop
  // puts "editor: " in front of the message.
  const EditorRunner failing = [](const std::string&, int64_t) { throw base::Error("exit status 3", 3); };
  EXPECT_EQ(errorOf([&] { reEditLoop(s.file.path(), TemplateKind::Issue, {}, {}, {}, true, failing, s.err); }),
            "editor: exit status 3");
}

}  // namespace
}  // namespace vorl::cli
