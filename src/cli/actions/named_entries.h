#pragma once
// What the secret and variable commands share: the name rule, the stored name, and deletion.
#include <string>
#include <string_view>

#include "api/actions.h"
#include "cli/ask/changes.h"
#include "cli/core/runner.h"

namespace vorl::cli {

/// The name as the server stores it (upper case), once the name rule let it through.
std::string storedName(const std::string& name);

/// A validator of the name rule, run before anything is sent.
void checkName(const std::string& name);

/// "OWNER/NAME" of the repository the command works on.
std::string repoName(Context& ctx);

/// The request that deletes a secret or variable by name.
using NamedRequest = api::Request (*)(const api::RepoRef&, std::string_view);

/// "<kind> delete <name>": asks first unless --yes.
CommandDecl<ConfirmOptions> deleteDecl(const std::string& kind, NamedRequest request, Completer complete);

}  // namespace vorl::cli
