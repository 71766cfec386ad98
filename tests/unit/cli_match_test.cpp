/*
 * Checks how words typed by a user are matched against a tracker's label and milestone names.
 * matchCandidates ranks one word against a list and reports list positions plus a kind from 0 to
 * 4; the functions tested after it turn typed words into names, ids or error texts. The larger
 * tests run a table of cases through one function, with errorOf turning a thrown error into text
 * that can be compared. Label ids come from list positions, so the order of a name list is part of
 * what a case expects.
 */
#include "cli/names/match.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>

#include "base/error.h"
#include "error_of.h"
#include "base/timefmt.h"
#include "cli/core/output.h"

namespace vorl::cli {
namespace {

// The order matters: positions 0 to 3 and label ids 1 to 4 in the cases refer to it. The names
// overlap, with "ug" inside the first three and "bu" at the start of the first two, so this one
// list can reach each kind of match.
const std::vector<std::string> kTracker = {"bug", "Bugfix", "debug", "documentation"};

// Ambiguity messages highlight their matches in bold, the codes bracketed for the terminal
// stream; the resolution tests below ask for highlighting.
std::string marked(const std::string& s) { return "\xff\x1b[1m\xff" + s + "\xff\x1b[0m\xff"; }

// The id is the one-based position, so "documentation" at index 3 of kTracker gets id 4.
std::vector<api::Label> labels(const std::vector<std::string>& names) {
  std::vector<api::Label> out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    out.push_back({static_cast<int64_t>(i + 1), names[i], "ee0701", ""});
  }
  return out;
}

// Without `due` the DueOn of a default-constructed milestone stays, which nextMilestone ranks
// behind a real date.
api::Milestone milestone(int64_t id, std::string title, std::optional<std::string> due = {}) {
  api::Milestone m;
  m.ID = id;
  m.Title = std::move(title);
  if (due) m.DueOn = base::parseRFC3339(*due);
  return m;
}

// Distances count code points, not bytes: "café" is five bytes but four insertions, and é to e is
// one substitution. Swapped neighbours get no discount, so "bgu" to "bug" costs 2.
TEST(MatchLevenshtein, CountsCodePoints) {
  EXPECT_EQ(levenshtein("", "caf\xc3\xa9"), 4);
  EXPECT_EQ(levenshtein("bgu", "bug"), 2);
  EXPECT_EQ(levenshtein("caf\xc3\xa9", "cafe"), 1);
}

TEST(MatchCandidates, KindsAndPositions) {
  // Kind 4 is the whole name ignoring case, 3 a prefix, 2 a substring, 1 a near spelling and 0 no
  // match. The positions belong to the best kind alone: "bu" also occurs inside "debug", yet the
  // result is {0, 1} because two names start with it. An empty word gives no match, although it is
  // formally a prefix of any name.
  const struct {
    std::vector<std::string> candidates;
    std::string value;
    std::vector<int> positions;
    int kind;
  } cases[] = {
      {kTracker, "BUG", {0}, 4},
      {kTracker, "bu", {0, 1}, 3},
      {kTracker, "ug", {0, 1, 2}, 2},
      {kTracker, "bgu", {0}, 1},
      {kTracker, "doc", {3}, 3},
      {kTracker, "", {}, 0},
      {kTracker, "zzzz", {}, 0},
      {{"Bugfix", "bug"}, "bug", {1}, 4},           // exact beats prefix
      {{"Bug", "bug"}, "BUG", {0, 1}, 4},           // several exact matches
      {{"b"}, "a", {}, 0},                          // distance 1 is not below 1 byte
      {{"ab"}, "ax", {0}, 1},                       // two letters: distance 1 is enough
      {{"ab"}, "xy", {}, 0},                        // ... but 2 is not
      {{"wontfix", "wontfux"}, "wontfx", {0, 1}, 1},
      {{"wantfux", "wontfix"}, "wontfx", {1}, 1},   // only the closest fuzzy ones
      {{"x"}, "\xc3\xa9", {0}, 1},                  // é is one edit but two bytes long
      {{"\xc3\x84rger", "\xc3\x89T\xc3\x89"}, "\xc3\xa4RGER", {0}, 4},  // Ärger / ärger
      {{"\xc3\x84rger", "\xc3\x89T\xc3\x89"}, "\xc3\xa9t", {1}, 3},     // ÉTÉ / ét
      {{}, "bug", {}, 0},
  };
  for (const auto& c : cases) {
    const Match m = matchCandidates(c.value, c.candidates);
    EXPECT_EQ(m.positions, c.positions) << c.value;
    EXPECT_EQ(m.kind, c.kind) << c.value;
  }
}

TEST(MatchFormatAvailable, BoldOnlyWhenAskedFor) {
  const std::vector<std::string> names = {"bug", "Bugfix", "debug"};
  // Positions choose which names are bold, not which are listed: Bugfix at index 1 stays in the
  // text unmarked.
  EXPECT_EQ(formatAvailable(names, {0, 2}, true), marked("bug") + ", Bugfix, " + marked("debug"));
  EXPECT_EQ(formatAvailable(names, {0, 2}, false), "bug, Bugfix, debug");
  EXPECT_EQ(formatAvailable(names, {}, true), "bug, Bugfix, debug");
  EXPECT_EQ(formatAvailable({}, {}, true), "");
}

TEST(MatchCandidateNames, FollowsThePositions) {
  // The result follows the order of the positions, not of the list, so {3, 0} puts the last name
  // first.
  EXPECT_EQ(candidateNames(kTracker, {3, 0}), (std::vector<std::string>{"documentation", "bug"}));
  EXPECT_EQ(labelNames(labels({"b", "a"})), (std::vector<std::string>{"b", "a"}));
}

TEST(MatchCheckLabels, FailsOnlyWithoutAnyMatch) {
  const auto available = labels(kTracker);
  EXPECT_NO_THROW(checkLabels({}, available));
  // Several matches are no failure here: "ug" fits three labels and still passes, as does the near
  // spelling "bgu".
  EXPECT_NO_THROW(checkLabels({"BUG", "bu", "ug", "bgu"}, available));
  EXPECT_NO_THROW(checkLabels({"BUG"}, labels({"Bug", "bug"})));
  // "wontfix" ends like "Bugfix" but is four edits away, too far for a near spelling. The error
  // names the first word without a match, so "nope" does not appear.
  EXPECT_EQ(errorOf([&] { checkLabels({"bug", "wontfix", "nope"}, available); }),
            "unknown label \"wontfix\" (available: bug, Bugfix, debug, documentation)");
  EXPECT_EQ(errorOf([] { checkLabels({"bug"}, {}); }), "unknown label \"bug\" (available: )");
}

TEST(MatchResolveLabelsToNames, ReplacesSingleMatchesOnly) {
  // A word with one match of whatever kind becomes the tracker's spelling. "bu" fits two labels
  // and "zzz" none, so both stay as typed, without an error and in their old place.
  EXPECT_EQ(resolveLabelsToNames({"doc", "BUGFIX", "bu", "zzz", "bgu"}, labels(kTracker)),
            (std::vector<std::string>{"documentation", "Bugfix", "bu", "zzz", "bug"}));
  EXPECT_EQ(resolveLabelsToNames({"BUG"}, labels({"Bug", "bug"})),
            (std::vector<std::string>{"BUG"}));
  EXPECT_TRUE(resolveLabelsToNames({}, labels(kTracker)).empty());
}

TEST(MatchResolveLabels, StrictAndLenient) {
  // A single whole-name match is accepted in both modes and gives no notice. A weaker single match
  // needs `fuzzy`: "doc" then resolves to id 4 with a notice, and otherwise fails with a
  // suggestion. Two whole-name matches are ambiguous in either mode. The ambiguity text lists all
  // available labels with the matches in bold, while "did you mean" lists just the matches,
  // unmarked even though highlighting is requested.
  const struct {
    std::vector<std::string> available;
    std::vector<std::string> names;
    bool fuzzy;
    std::vector<int64_t> ids;
    std::string error;
    std::string notices;
  } cases[] = {
      {kTracker, {}, false, {}, "", ""},
      {kTracker, {"bug", "BUGFIX", "bug"}, false, {1, 2, 1}, "", ""},
      {kTracker, {"doc"}, true, {4}, "", "label: using \"documentation\" for \"doc\"\n"},
      {kTracker, {"doc"}, false, {}, "unknown label \"doc\" (did you mean: documentation)", ""},
      {kTracker, {"bug", "nope"}, true, {},
       "unknown label \"nope\" (available: bug, Bugfix, debug, documentation)", ""},
      {{}, {"bug"}, true, {}, "unknown label \"bug\" (available: )", ""},
      {kTracker, {"ug"}, false, {}, "unknown label \"ug\" (did you mean: bug, Bugfix, debug)", ""},
      {{"wontfix", "wontfux"}, {"wontfx"}, false, {},
       "unknown label \"wontfx\" (did you mean: wontfix, wontfux)", ""},
      {{"wontfix", "wontfux"}, {"wontfx"}, true, {},
       "ambiguous label \"wontfx\" (matches: " + marked("wontfix") + ", " + marked("wontfux") + ")",
       ""},
      {{"Bug", "bug", "ui"}, {"BUG"}, false, {},
       "ambiguous label \"BUG\" (matches: " + marked("Bug") + ", " + marked("bug") + ", ui)", ""},
      {{"Bug", "bug", "ui"}, {"BUG"}, true, {},
       "ambiguous label \"BUG\" (matches: " + marked("Bug") + ", " + marked("bug") + ", ui)", ""},
  };
  for (const auto& c : cases) {
    std::ostringstream notices;
    std::vector<int64_t> ids;
    // When resolveLabels throws, the assignment does not happen, so `ids` is compared only in the
    // cases that expect success.
    const std::string error =
        errorOf([&] { ids = resolveLabels(c.names, labels(c.available), c.fuzzy, notices, true); });
    if (c.error.empty()) {
      EXPECT_EQ(error, "<no error>");
      EXPECT_EQ(ids, c.ids);
    } else {
      EXPECT_EQ(error, c.error);
    }
    // Compared for failing cases too: a failed lookup must leave no notice behind.
    EXPECT_EQ(notices.str(), c.notices);
  }
}

TEST(MatchResolveMilestone, StrictAndLenient) {
  const std::vector<api::Milestone> available = {milestone(7, "v1.0"), milestone(8, "v2.0"),
                                                 milestone(9, "Backlog")};
  // An empty name means no milestone and gives id 0. "bakclog" is two edits from "backlog" and
  // resolves, while "v3" is three edits from "v1.0" and counts as unknown.
  const struct {
    std::string name;
    bool fuzzy;
    int64_t id;
    std::string error;
    std::string notices;
  } cases[] = {
      {"", false, 0, "", ""},
      {"V2.0", false, 8, "", ""},
      {"back", true, 9, "", "milestone: using \"Backlog\" for \"back\"\n"},
      {"bakclog", true, 9, "", "milestone: using \"Backlog\" for \"bakclog\"\n"},
      {"back", false, 0, "unknown milestone \"back\" (did you mean: Backlog)", ""},
      {"v", false, 0, "unknown milestone \"v\" (did you mean: v1.0, v2.0)", ""},
      {"v", true, 0,
       "ambiguous milestone \"v\" (matches: " + marked("v1.0") + ", " + marked("v2.0") + ", Backlog)",
       ""},
      {"v3", true, 0, "unknown milestone \"v3\" (available: v1.0, v2.0, Backlog)", ""},
  };
  for (const auto& c : cases) {
    std::ostringstream notices;
    // Starts at -1 so that the 0 expected for an empty name must come from the call.
    int64_t id = -1;
    const std::string error =
        errorOf([&] { id = resolveMilestone(c.name, available, c.fuzzy, notices, true); });
    if (c.error.empty()) {
      EXPECT_EQ(error, "<no error>") << c.name;
      EXPECT_EQ(id, c.id) << c.name;
    } else {
      EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(notices.str(), c.notices) << c.name;
  }
  std::ostringstream notices;
  EXPECT_EQ(resolveMilestone("", {}, false, notices, true), 0);
  EXPECT_EQ(errorOf([&] { resolveMilestone("v1", {}, true, notices, true); }),
            "unknown milestone \"v1\" (available: )");
  // "v1" equals the second title byte for byte, but matching ignores case, so "V1" counts equally
  // and the name is ambiguous.
  EXPECT_EQ(errorOf([&] {
              resolveMilestone("v1", {milestone(1, "V1"), milestone(2, "v1")}, false, notices, true);
            }),
            "ambiguous milestone \"v1\" (matches: " + marked("V1") + ", " + marked("v1") + ")");
}

// A due date outranks a lower id: B with id 5 wins over the undated A with id 3. Ids decide when
// no milestone has a date, and the order of the list has no influence.
TEST(MatchNextMilestone, DueSoonestElseLowestID) {
  const auto a = milestone(3, "A");
  const auto b = milestone(5, "B", "2026-05-01T00:00:00Z");
  const auto c = milestone(6, "C", "2026-03-01T00:00:00Z");
  const auto d = milestone(2, "D");
  EXPECT_EQ(nextMilestone({a, b, c, d}), "C");
  EXPECT_EQ(nextMilestone({d, c, b, a}), "C");
  EXPECT_EQ(nextMilestone({a, d}), "D");
  EXPECT_EQ(nextMilestone({b, a}), "B");
  EXPECT_EQ(nextMilestone({}), "");
}

}  // namespace
}  // namespace vorl::cli
