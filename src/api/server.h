#pragma once
// The request about the server itself.
#include "api/client.h"

namespace vorl::api {

/// GET the server's version.
Request serverVersion();

}  // namespace vorl::api
