#pragma once
// Label lookups shared by the label commands and issue label removal.
#include <ostream>
#include <string_view>
#include <vector>

#include "api/types.h"
#include "cli/output.h"

namespace vorl::cli {

/// The first label named exactly `name` (case-sensitive); throws "label %q not found".
api::Label findLabelByName(const std::vector<api::Label>& labels, std::string_view name);

/// By id when `text` is a decimal integer ("label with id %d not found"), else by exact name.
api::Label findLabel(const std::vector<api::Label>& labels, std::string_view text);

/// One line per label: id right-aligned, coloured name, "#colour", description; names and
/// colours padded on their plain text so colour codes do not disturb the columns.
void writeLabelTable(const std::vector<api::Label>& labels, const Palette& palette, std::ostream& out);

}  // namespace vorl::cli
