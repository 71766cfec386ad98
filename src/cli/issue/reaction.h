#pragma once
// The reaction names an issue can carry, for the reaction commands and their completion.
#include <array>
#include <string_view>

namespace vorl::cli {

/// Every reaction name, compared case-sensitively, in the order completion offers them.
inline constexpr std::array<std::string_view, 8> kReactionNames = {"+1",    "-1",     "laugh",  "confused",
                                                                   "heart", "hooray", "rocket", "eyes"};

}  // namespace vorl::cli
