/*
 * Ties each command to the place it works on and reads the matching flags back. While the command
 * tree is built, addScopeFlags stores the scope as an annotation and defines the flags that go
 * with it. At run time checkScope comes first and refuses a misplaced or malformed -R; givenRepo
 * and givenInstance then report what was typed. The annotation is the shared state between the two
 * phases, so a command without one counts as working on no repository. checkedRepoFlag does the
 * parsing and asks the instance registry only about forge words without a dot.
 */
#include "cli/core/scope.h"

#include "base/error.h"
#include "base/quote.h"
#include "cli/core/instance.h"
#include "cli/core/repo_target.h"

namespace vorl::cli {
namespace {

constexpr const char* kScopeKey = "scope";
constexpr const char* kRepoUsage = "the repository: `[HOST/]OWNER/NAME` or its web address (default: the clone's)";

// givenRepo searches these strings for "repository", so the combined scope must keep that word in
// its text and the scopes without a repository must not contain it.
const char* scopeName(Scope scope) {
  switch (scope) {
    case Scope::Repository: return "repository";
    case Scope::Instance: return "instance";
    case Scope::RepositoryOrInstance: return "repository,instance";
    case Scope::None: break;
  }
  return "none";
}

std::string annotation(const cmd::Command& command) {
  const auto found = command.annotations.find(kScopeKey);
  return found == command.annotations.end() ? "" : found->second;
}

/// The value of `name` when the flag exists and was given.
std::string givenValue(const cmd::Command& command, const std::string& name) {
  // The cast is there only to call findFlag; the flag itself is just read. Testing `changed` tells
  // a typed value from the default.
  const cmd::Flag* flag = const_cast<cmd::Command&>(command).findFlag(name);
  return flag != nullptr && flag->changed ? flag->stringValue : "";
}

}  // namespace

bool takesRepo(Scope scope) { return scope == Scope::Repository || scope == Scope::RepositoryOrInstance; }
bool takesInstance(Scope scope) { return scope == Scope::Instance || scope == Scope::RepositoryOrInstance; }

void addScopeFlags(cmd::Command& command, Scope scope) {
  command.annotations[kScopeKey] = scopeName(scope);
  if (takesRepo(scope)) command.flags().stringFlag("repo", 'R', "", kRepoUsage);
  // A command that already has its own --instance keeps it, along with its usage text, instead of
  // having it defined twice.
  if (takesInstance(scope) && command.flags().find("instance") == nullptr) {
    defineInstanceFlag(command, "forge `instance`: a registered alias or a URL (default: the repository's host, then "
                                "vorl.default)");
  }
}

void addRootRepoFlag(cmd::Command& root) {
  root.persistentFlags().stringFlag("repo", 'R', "", kRepoUsage);
  // The lookup needs no null check because the line above has just defined the flag.
  root.persistentFlags().find("repo")->ownHelpOnly = true;
}

void defineInstanceFlag(cmd::Command& command, const std::string& usage) {
  command.flags().stringFlag("instance", 0, "", usage);
  command.registerFlagCompletion("instance", completeInstances);
}

std::string givenRepo(const cmd::Command& command) {
  const std::string scope = annotation(command);
  // For other scopes the value is hidden even if the root's -R was typed; checkScope detects that
  // case itself.
  if (scope.find("repository") == std::string::npos) return "";
  return givenValue(command, "repo");
}

std::string givenInstance(const cmd::Command& command) { return givenValue(command, "instance"); }

bool instanceGiven(const cmd::Command& command) {
  const cmd::Flag* flag = const_cast<cmd::Command&>(command).findFlag("instance");
  return flag != nullptr && flag->changed;
}

void checkScope(const cmd::Command& command) {
  const std::string scope = annotation(command);
  const std::string repo = givenRepo(command);
  if (!repo.empty()) {
    // Called for its exception alone; the parsed parts are dropped.
    checkedRepoFlag(repo);
    return;
  }
  // -R before the command's name lands on the root's flag when the command has no -R of its own.
  const cmd::Flag* root = const_cast<cmd::Command&>(command).root().persistentFlags().find("repo");
  const cmd::Flag* own = const_cast<cmd::Command&>(command).findFlag("repo");
  // Comparing addresses shows whose flag was found: the same object means the lookup reached the
  // root's -R because the command defines none itself.
  if (root != nullptr && root->changed && own == root) {
    throw base::Error("-R/--repo does not apply to \"" + command.commandPath() + "\"");
  }
}

base::Error badRepoFlag(std::string_view text) {
  return base::Error("invalid --repo " + base::quote(text) + ": expected [HOST/]OWNER/NAME");
}

RepoFlag checkedRepoFlag(std::string_view text) {
  std::string_view rest = text;
  std::string scheme;
  for (const std::string_view prefix : {"https://", "http://"}) {
    if (rest.starts_with(prefix)) {
      scheme = prefix;
      rest.remove_prefix(prefix.size());
    }
  }
  // A web address copied from the browser may end in "/"; a clone address in ".git".
  if (!scheme.empty() && rest.ends_with('/')) rest.remove_suffix(1);
  if (!scheme.empty() && rest.ends_with(".git")) rest.remove_suffix(4);
  const auto last = rest.rfind('/');
  // Finds the second slash from the right. In "h.org/team/tool" the slashes are at 5 and 10, so
  // the forge is "h.org" and the rest "team/tool"; "team/tool" has one slash and no forge. When
  // `last` is 0, `last - 1` would wrap around and search the whole text again, hence the guard.
  const auto middle = last == std::string_view::npos || last == 0 ? std::string_view::npos : rest.rfind('/', last - 1);
  const std::string_view forge = middle == std::string_view::npos ? "" : rest.substr(0, middle);
  const std::string_view fullName = middle == std::string_view::npos ? rest : rest.substr(middle + 1);
  const std::optional<RepoName> split = splitRepoName(fullName);
  const bool forgeNeeded = !scheme.empty() || middle != std::string_view::npos;
  if (!split || forge.find('/') != std::string_view::npos || (forgeNeeded && forge.empty())) throw badRepoFlag(text);
  // A host name has a dot; a word without one must be a registered instance.
  if (scheme.empty() && !forge.empty() && forge.find('.') == std::string_view::npos &&
      !registeredForge(std::string(forge)).has_value()) {
    throw badRepoFlag(text);
  }
  return {scheme + std::string(forge), {split->owner, split->name}};
}

}  // namespace vorl::cli
