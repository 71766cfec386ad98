#pragma once
// Where a command works, declared once per command: a repository (`-R/--repo [HOST/]OWNER/NAME`,
// else the one of the working directory), a registered forge instance (`--instance`), both, or
// neither. The flags come from the declaration; the context reads them (context.h).
#include <optional>
#include <string>
#include <string_view>

#include "api/repo_ref.h"
#include "base/error.h"
#include "cmd/command.h"

namespace vorl::cli {

enum class Scope {
  None,                  ///< local work, or the user's own account
  Repository,            ///< one repository: -R/--repo
  Instance,              ///< a whole forge: --instance
  RepositoryOrInstance,  ///< a repository, or server-wide work on an instance: both flags
};

/// Whether commands of `scope` take -R/--repo, and --instance.
bool takesRepo(Scope scope);
bool takesInstance(Scope scope);

/// Binds the flags of `scope` to `command` and records the scope there (annotation "scope").
void addScopeFlags(cmd::Command& command, Scope scope);
/// The root's own -R/--repo, so that it may stand before the command's name
/// (`vorl -R team/tool issue list`); hidden, since only repository commands use it.
void addRootRepoFlag(cmd::Command& root);
/// Defines --instance with `usage`, completed from the registered instances.
void defineInstanceFlag(cmd::Command& command, const std::string& usage);

/// The -R/--repo value given on `command`'s line, empty when none or when the command does not
/// work on a repository.
std::string givenRepo(const cmd::Command& command);
/// The --instance value given, empty when none.
std::string givenInstance(const cmd::Command& command);
/// Whether --instance was given at all (even empty).
bool instanceGiven(const cmd::Command& command);

/// Refuses, before anything is sent, -R given to a command that works on no repository and a
/// value of the wrong form (`invalid --repo "...": expected [HOST/]OWNER/NAME`).
void checkScope(const cmd::Command& command);

/// A -R/--repo value taken apart.
struct RepoFlag {
  std::string forge;  ///< as typed: a registered alias, a host name or "https://host"; empty: none
  api::RepoRef ref;
};

/// `text` (a -R value: OWNER/NAME, HOST/OWNER/NAME or the repository's web address) taken apart,
/// or the error above. Whether HOST names a forge is for the instance registry to say.
RepoFlag checkedRepoFlag(std::string_view text);
/// The error for a -R value that names no repository.
base::Error badRepoFlag(std::string_view text);

}  // namespace vorl::cli
