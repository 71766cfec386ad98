#pragma once
// Which repository a repository command works on, and on which forge: an OWNER/NAME argument
// on the chosen instance, a URL that names its host too, or the current repository.
#include <optional>
#include <string>
#include <string_view>

#include "api/client.h"
#include "cli/core/context.h"
#include "cmd/args.h"

namespace vorl::cli {

/// A repository named on the command line.
struct RepoName {
  std::string host;  ///< set when the argument was a URL
  std::string owner;
  std::string name;

  std::string fullName() const { return owner + "/" + name; }
};

/// Whether `text` can be a user, organization or repository name: letters, digits, '-', '_'
/// and '.', and neither "." nor "..".
bool validRepoPart(std::string_view text);

/// Owner and name of "OWNER/NAME" when both are valid parts, else nothing.
std::optional<RepoName> splitRepoName(std::string_view fullName);

/// `text` as OWNER/NAME or as a URL (https://host/owner/name[.git], git@host:owner/name.git);
/// throws `invalid repository "<text>": use OWNER/NAME` for anything else.
RepoName parseRepoName(std::string_view text);
/// An argument validator for parseRepoName.
cmd::ArgValidator repoNameArg();
/// Throws `invalid owner "<text>"` unless validRepoPart(text).
void checkOwner(std::string_view text, std::string_view what);

/// The repository a command works on and the client that reaches it.
struct RepoTarget {
  RepoName repo;
  api::Client* client = nullptr;
  std::string webBase;  ///< the forge's web address, without a trailing "/"

  /// The repository's web page.
  std::string pageURL() const;
};

/// The repository `argument` names (nothing: the current repository) on the instance `instance`
/// (empty: the repository's host, then vorl.default); a URL argument names its own host.
RepoTarget resolveRepoTarget(Context& ctx, const std::optional<std::string>& argument, const std::string& instance);

/// The client of the instance `instance` for commands that name no repository.
RepoTarget instanceTarget(Context& ctx, const std::string& instance);

/// The clone address of `https` and `ssh` that `git config vorl.protocol` chooses (https, the
/// default, or ssh); throws for another value.
std::string chosenCloneURL(Context& ctx, const std::string& https, const std::string& ssh);

}  // namespace vorl::cli
