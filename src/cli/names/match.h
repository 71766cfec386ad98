#pragma once
// Matching of typed label, milestone and user names against the repository's entries, and the
// resolution of label and milestone names into ids. Flag values must match exactly; values taken
// from an edited template may also match by prefix, substring or a small typo, and are reported.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "api/types.h"

namespace vorl::cli {

/// Match kinds returned by matchCandidates, strongest first.
inline constexpr int kMatchExact = 4;
inline constexpr int kMatchPrefix = 3;
inline constexpr int kMatchSubstring = 2;
inline constexpr int kMatchFuzzy = 1;
inline constexpr int kMatchNone = 0;

/// A candidate within a small edit distance of the typed value.
struct Fuzzy {
  int64_t idx = 0;   ///< position in the candidate list
  int64_t dist = 0;  ///< edit distance to the value
};

/// The candidates matching one value: their positions (ascending) and the kind of match.
struct Match {
  std::vector<int> positions;
  int kind = kMatchNone;
};

/// Edit distance in code points.
int64_t levenshtein(std::string_view a, std::string_view b);

/// Positions of the candidates of the best kind that match `value`, ignoring letter case.
Match matchCandidates(std::string_view value, const std::vector<std::string>& candidates);

/// The candidates joined with ", ", highlighted ones in bold when `bold` is set.
std::string formatAvailable(const std::vector<std::string>& candidates,
                            const std::vector<int>& highlight, bool bold);

/// The labels' names in order.
std::vector<std::string> labelNames(const std::vector<api::Label>& labels);

/// The candidates at `positions`, in the order of the positions.
std::vector<std::string> candidateNames(const std::vector<std::string>& candidates,
                                        const std::vector<int>& positions);

/// Throws unless every name matches some label in any way.
void checkLabels(const std::vector<std::string>& names, const std::vector<api::Label>& available);

/// Each name with a single match replaced by the label's own spelling; the others as typed.
std::vector<std::string> resolveLabelsToNames(const std::vector<std::string>& names,
                                              const std::vector<api::Label>& available);

/// Label ids for `names` in order; non-exact matches only with `acceptFuzzy`, then reported on
/// `notices`; an ambiguous name's matches are in bold with `highlight` (standard error's colour).
std::vector<int64_t> resolveLabels(const std::vector<std::string>& names,
                                   const std::vector<api::Label>& available, bool acceptFuzzy,
                                   std::ostream& notices, bool highlight);

/// Milestone id for `name` (0 for an empty name); non-exact matches only with `acceptFuzzy`,
/// then reported on `notices`.
int64_t resolveMilestone(const std::string& name, const std::vector<api::Milestone>& available,
                         bool acceptFuzzy, std::ostream& notices, bool highlight);

/// Title of the milestone due soonest, else of the one with the lowest id; empty for none.
std::string nextMilestone(const std::vector<api::Milestone>& milestones);

/// The first label named exactly `name` (case-sensitive); throws "label %q not found".
api::Label findLabelByName(const std::vector<api::Label>& labels, std::string_view name);

/// By id when `text` is a decimal integer ("label with id %d not found"), else by exact name.
api::Label findLabel(const std::vector<api::Label>& labels, std::string_view text);

}  // namespace vorl::cli
