/*
 * Builds the GET of "version", which has no body.
 */
#include "api/server.h"

namespace vorl::api {

Request serverVersion() { return {"GET", "version", std::nullopt}; }

}  // namespace vorl::api
