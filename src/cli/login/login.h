#pragma once
// `login` and `logout`: the commands that keep the instance registry.
#include <ostream>
#include <string>

#include "api/client.h"

namespace vorl::cli {

/// The login of the user `client`'s token belongs to; empty when the token lacks the scope
/// to tell; throws when the server rejects the token.
std::string tokenUser(api::Client& client);
/// The registered instances as aligned rows with the default marked; a notice on `err` when
/// there are none.
void listInstances(std::ostream& out, std::ostream& err, const std::string& dir);

}  // namespace vorl::cli
