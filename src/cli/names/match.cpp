/*
 * Turns text typed by a user into labels and milestones from lists already at hand.
 * matchCandidates ranks a text against candidate names ignoring case and returns positions, not
 * names, so a caller can index the parallel record list. resolveOne adds the choice of strict or
 * lenient matching and throws unless one candidate remains; resolveLabels and resolveMilestone
 * turn its position into an ID. findLabel and findLabelByName stay outside this scheme and need an
 * ID or an exact, case-sensitive name.
 */
#include "cli/names/match.h"

#include <algorithm>
#include <tuple>

#include "base/edit_distance.h"
#include "base/error.h"
#include "base/integer.h"
#include "base/quote.h"
#include "base/utf8.h"
#include "cli/core/output.h"

namespace vorl::cli {

int64_t levenshtein(std::string_view a, std::string_view b) {
  return static_cast<int64_t>(base::editDistance(a, b));
}

// Sorts candidates into four tiers and returns the best non-empty one, with positions in list
// order. For "bug", the list {"Bug", "bug-report", "debug"} gives only position 0, as exact beats
// prefix and substring.
Match matchCandidates(std::string_view value, const std::vector<std::string>& candidates) {
  if (value.empty()) return {};
  const std::string want = base::toLowerUnicode(value);
  // A fuzzy match must change fewer bytes than the value has, so one letter never matches
  // fuzzily and two letters only at distance 1.
  const auto limit = std::min<int64_t>(2, static_cast<int64_t>(want.size()) - 1);
  std::vector<int> exact, prefix, substring;
  std::vector<Fuzzy> fuzzy;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::string have = base::toLowerUnicode(candidates[i]);
    const int pos = static_cast<int>(i);
    if (have == want) {
      exact.push_back(pos);
    } else if (have.starts_with(want)) {
      prefix.push_back(pos);
    } else if (have.find(want) != std::string::npos) {
      substring.push_back(pos);
    } else if (const int64_t d = levenshtein(have, want); d <= limit) {
      fuzzy.push_back({static_cast<int64_t>(i), d});
    }
  }
  if (!exact.empty()) return {exact, kMatchExact};
  if (!prefix.empty()) return {prefix, kMatchPrefix};
  if (!substring.empty()) return {substring, kMatchSubstring};
  if (fuzzy.empty()) return {};
  // Only the closest fuzzy candidates survive: for "dcs", "docs" at distance 1 drops "dogs" at
  // distance 2, though both are within the limit. Equal distances are all kept, so the caller can
  // see the ambiguity.
  const int64_t best =
      std::min_element(fuzzy.begin(), fuzzy.end(), [](const Fuzzy& x, const Fuzzy& y) {
        return x.dist < y.dist;
      })->dist;
  Match closest{{}, kMatchFuzzy};
  for (const Fuzzy& f : fuzzy) {
    if (f.dist == best) closest.positions.push_back(static_cast<int>(f.idx));
  }
  return closest;
}

// `highlight` holds positions in `candidates`, not names; when `bold` is false it has no effect.
std::string formatAvailable(const std::vector<std::string>& candidates,
                            const std::vector<int>& highlight, bool bold) {
  std::string out;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i > 0) out += ", ";
    const bool marked =
        bold && std::find(highlight.begin(), highlight.end(), static_cast<int>(i)) != highlight.end();
    out += marked ? tabwriterEscape("\x1b[1m") + candidates[i] + tabwriterEscape("\x1b[0m") : candidates[i];
  }
  return out;
}

std::vector<std::string> labelNames(const std::vector<api::Label>& labels) {
  std::vector<std::string> names;
  names.reserve(labels.size());
  for (const api::Label& l : labels) names.push_back(l.Name);
  return names;
}

std::vector<std::string> candidateNames(const std::vector<std::string>& candidates,
                                        const std::vector<int>& positions) {
  std::vector<std::string> picked;
  picked.reserve(positions.size());
  for (int p : positions) picked.push_back(candidates.at(static_cast<std::size_t>(p)));
  return picked;
}

namespace {

/// "unknown <what> %q (available: ...)" listing every candidate plainly.
base::Error unknownError(std::string_view what, std::string_view name,
                         const std::vector<std::string>& candidates) {
  return base::Error("unknown " + std::string(what) + " " + base::quote(name) +
                     " (available: " + formatAvailable(candidates, {}, false) + ")");
}

/// Position of the one candidate that `name` stands for. Strict mode takes exact matches only
/// and names the near ones; lenient mode takes any single match and tells `notices` about it.
std::size_t resolveOne(std::string_view what, std::string_view name,
                       const std::vector<std::string>& candidates, bool acceptFuzzy,
                       std::ostream& notices, bool highlight) {
  const Match m = matchCandidates(name, candidates);
  if (m.kind == kMatchNone) throw unknownError(what, name, candidates);
  // Tested before the count, so in strict mode several near matches yield the "did you mean" hint
  // rather than the ambiguity error. Exact matches ignore case, so "Bug" and "bug" in one list are
  // ambiguous in either mode.
  if (m.kind != kMatchExact && !acceptFuzzy) {
    throw base::Error("unknown " + std::string(what) + " " + base::quote(name) +
                      " (did you mean: " +
                      formatAvailable(candidateNames(candidates, m.positions), {}, false) + ")");
  }
  if (m.positions.size() > 1) {
    throw base::Error("ambiguous " + std::string(what) + " " + base::quote(name) +
                      " (matches: " + formatAvailable(candidates, m.positions, highlight) + ")");
  }
  const auto pos = static_cast<std::size_t>(m.positions.front());
  if (m.kind != kMatchExact) {
    notices << what << ": using " << base::quote(candidates[pos]) << " for " << base::quote(name)
            << "\n";
  }
  return pos;
}

}  // namespace

// Accepts a name with a match of whatever kind, even an ambiguous one; the first name without a
// match throws and ends the check.
void checkLabels(const std::vector<std::string>& names, const std::vector<api::Label>& available) {
  const std::vector<std::string> candidates = labelNames(available);
  for (const std::string& name : names) {
    if (matchCandidates(name, candidates).kind == kMatchNone) {
      throw unknownError("label", name, candidates);
    }
  }
}

// Names with exactly one match take the candidate's spelling; unmatched and ambiguous ones stay as
// typed, without error or notice. The result keeps the length and order of `names`.
std::vector<std::string> resolveLabelsToNames(const std::vector<std::string>& names,
                                              const std::vector<api::Label>& available) {
  const std::vector<std::string> candidates = labelNames(available);
  std::vector<std::string> resolved = names;
  for (std::string& name : resolved) {
    const Match m = matchCandidates(name, candidates);
    if (m.kind != kMatchNone && m.positions.size() == 1) {
      name = candidates[static_cast<std::size_t>(m.positions.front())];
    }
  }
  return resolved;
}

// Returns IDs in the order of `names`, with repeats kept when two names resolve to the same label.
// `candidates` is built in the order of `available`, so the position from resolveOne selects the
// right record.
std::vector<int64_t> resolveLabels(const std::vector<std::string>& names,
                                   const std::vector<api::Label>& available, bool acceptFuzzy,
                                   std::ostream& notices, bool highlight) {
  const std::vector<std::string> candidates = labelNames(available);
  std::vector<int64_t> ids;
  ids.reserve(names.size());
  for (const std::string& name : names) {
    ids.push_back(available[resolveOne("label", name, candidates, acceptFuzzy, notices, highlight)].ID);
  }
  return ids;
}

int64_t resolveMilestone(const std::string& name, const std::vector<api::Milestone>& available,
                         bool acceptFuzzy, std::ostream& notices, bool highlight) {
  // An empty name gives 0 without searching the list or raising an error.
  if (name.empty()) return 0;
  std::vector<std::string> titles;
  titles.reserve(available.size());
  for (const api::Milestone& m : available) titles.push_back(m.Title);
  return available[resolveOne("milestone", name, titles, acceptFuzzy, notices, highlight)].ID;
}

std::string nextMilestone(const std::vector<api::Milestone>& milestones) {
  // For an empty list min_element would return end(), which must not be dereferenced.
  if (milestones.empty()) return "";
  // Dated before undated; earlier due date first; undated ones by id.
  const auto key = [](const api::Milestone& m) {
    // A milestone due at second 100 gets the key (0, 100, 0) and an undated one with ID 7 gets (1,
    // 7, 0), so the dated one wins. Tuples compare from left to right, and the leading number
    // keeps due times from being compared with IDs.
    if (m.DueOn) return std::make_tuple(0, m.DueOn->unixSeconds, int64_t{m.DueOn->nanos});
    return std::make_tuple(1, m.ID, int64_t{0});
  };
  return std::min_element(milestones.begin(), milestones.end(),
                          [&](const api::Milestone& a, const api::Milestone& b) {
                            return key(a) < key(b);
                          })
      ->Title;
}

api::Label findLabelByName(const std::vector<api::Label>& labels, std::string_view name) {
  for (const auto& label : labels) {
    if (label.Name == name) return label;
  }
  throw base::Error("label " + base::quote(name) + " not found");
}

// Text that parses as an integer is looked up by ID alone: "42" does not find a label merely named
// "42".
api::Label findLabel(const std::vector<api::Label>& labels, std::string_view text) {
  const std::optional<int64_t> id = base::parseInt64(text);
  if (!id) return findLabelByName(labels, text);
  for (const auto& label : labels) {
    if (label.ID == *id) return label;
  }
  throw base::Error("label with id " + std::to_string(*id) + " not found");
}

}  // namespace vorl::cli
