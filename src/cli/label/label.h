#pragma once
// Label lookups shared by the label commands and issue label removal.
#include <ostream>
#include <string_view>
#include <vector>

#include "api/types.h"
#include "cli/core/output.h"

namespace vorl::cli {

/// One line per label: id right-aligned, coloured name, "#colour", description; names and
/// colours padded on their plain text so colour codes do not disturb the columns.
void writeLabelTable(const std::vector<api::Label>& labels, const Palette& palette, std::ostream& out);

}  // namespace vorl::cli
