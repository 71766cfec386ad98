#pragma once
// The `--sort` names users type and the sort values the forge's issue endpoints understand.
#include <optional>
#include <string>

namespace vorl::cli {

/// The server's value for "created", "updated" or "comments"; nothing for any other name.
std::optional<std::string> serverSortValue(const std::string& name);

}  // namespace vorl::cli
