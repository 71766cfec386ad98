#pragma once
// The API client of a repository-bound command.
#include "api/client.h"

namespace vorl::cli {

/// Detects the repository in the working directory, finds its token and builds the client.
api::Client newClient();

}  // namespace vorl::cli
