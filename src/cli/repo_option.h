#pragma once
// `--repo OWNER/NAME`: a command's repository named on the command line instead of found in
// the working directory.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "api/client.h"
#include "cli/context.h"
#include "cmd/command.h"

namespace vorl::cli {

/// Binds --repo to `target`.
void defineRepoFlag(cmd::Command& command, std::string& target);

/// The owner and name of "OWNER/NAME", each escaped as a path segment; throws
/// `invalid --repo "...": expected OWNER/NAME` unless both are valid names (see
/// validRepoPart), so that nothing reaches another path of the server.
std::pair<std::string, std::string> checkedRepoName(std::string_view text);

/// `client` bound to the repository "OWNER/NAME" `repo` (checked as above).
api::Client& boundTo(api::Client& client, const std::string& repo);

/// The client of the repository `repo` names on the current repository's host (else the
/// default instance), or the current repository's client when `repo` is empty.
api::Client& repoClient(Context& ctx, const std::string& repo);

/// The web page of that repository, or the page below it at `segments` (each escaped).
std::string repoPageURL(Context& ctx, const std::string& repo, std::initializer_list<std::string_view> segments = {});

}  // namespace vorl::cli
