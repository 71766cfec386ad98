// `alias set`, `alias list` and `alias delete`: short names for command lines, kept in the git
// configuration.
#include <string>

#include "base/error.h"
#include "base/tabwriter.h"
#include "cli/alias/alias_expansion.h"
#include "cli/alias/alias_store.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"

namespace vorl::cli {
namespace {

// Shared by `set` and `delete`. `list` has no such choice, because readAliases reads the
// configuration without naming a scope.
struct ScopeOptions {
  bool local = false;
};

void defineScopeFlag(cmd::Command& c, ScopeOptions& o) {
  c.flags().boolVar(&o.local, "local", 0, false, "in the repository's git configuration instead of the global one");
}

// Climbs the parent links to the command that has none; given the root, it returns the root
// itself. The reference points into the command tree and must not outlive it.
const cmd::Command& rootOf(const cmd::Command& command) {
  const cmd::Command* at = &command;
  while (at->parent() != nullptr) at = at->parent();
  return *at;
}

// The rules told here are enforced by checkAliasName and checkExpansion when an alias is set and
// by expandAlias when it is used, so text and code must change together.
constexpr char kSetHelp[] =
    "Create or change an alias: \"vorl NAME ARGS...\" then runs the expansion's words followed by\n"
    "ARGS. The expansion is split into words as a shell would (quotes respected), but no shell is\n"
    "started; $1, $2... take the positional arguments in their place. It must start with a command,\n"
    "and NAME may not be the name of one.\n";

// Both checks come before storeAlias, so a refused name or expansion leaves the configuration
// untouched. They need the root because names are compared with the top-level commands, not with
// the children of `alias`.
void aliasSetRun(Context& ctx, const ScopeOptions& o, const Args& args) {
  const std::string& name = args[0];
  const std::string& expansion = args[1];
  const cmd::Command& root = rootOf(ctx.command());
  checkAliasName(root, name);
  checkExpansion(root, expansion);
  // Must be asked before storing, as afterwards the alias would be found either way. The lookup
  // names no scope, so setting a --local alias over a global one of the same name reports
  // "Changed".
  const bool existed = findAlias(name).has_value();
  storeAlias(name, expansion, o.local);
  ctx.out() << (existed ? "Changed" : "Added") << " alias " << name << ": " << expansion << "\n";
}

void aliasListRun(Context& ctx, const NoOptions&, const Args&) {
  const std::vector<Alias> aliases = readAliases();
  if (aliases.empty()) {
    // Goes to the error stream, so a script reading the output gets nothing rather than a sentence
    // it could take for an alias.
    ctx.err() << "No aliases.\n";
    return;
  }
  base::TabWriter table(ctx.out());
  for (const Alias& alias : aliases) table << alias.name << ":\t" << alias.expansion << "\n";
  table.flush();
}

void aliasDeleteRun(Context& ctx, const ScopeOptions& o, const Args& args) {
  const std::string& name = args[0];
  // False means that the key was not set in the chosen scope; other git failures leave removeAlias
  // as exceptions and skip the hint below.
  if (!removeAlias(name, o.local)) {
    std::string message = "no alias " + name + " in the " + (o.local ? "repository's" : "global") + " configuration";
    // The chosen scope has just turned out not to hold the name, so an alias that findAlias still
    // sees is taken to come from the other one. Without --local, for example, the hint points to
    // the repository's configuration.
    if (findAlias(name)) message += (o.local ? " (it is a global one)" : " (it is the repository's: use --local)");
    throw base::Error(message);
  }
  ctx.out() << "Deleted alias " << name << "\n";
}

// Completes the first argument and offers nothing once a name is there. Each candidate is the
// name, a tab and the expansion as its description: alias "co" for "pr checkout" gives "co", tab,
// "pr checkout".
cmd::CompletionFunc completeAliasNames(const Session&) {
  return [](cmd::Command&, const Args& args, const std::string& toComplete) {
    cmd::Completion result{{}, cmd::DirectiveNoFileComp};
    if (!args.empty()) return result;
    for (const Alias& alias : readAliases()) {
      if (alias.name.starts_with(toComplete)) result.candidates.push_back(alias.name + "\t" + alias.expansion);
    }
    return result;
  };
}

}  // namespace

CommandTable aliasCommands() {
  return {group("", "alias", "Manage command aliases"),
          command("alias", CommandDecl<ScopeOptions>{
                               .use = "set <name> <expansion>",
                               .shortText = "Create or change an alias",
                               .json = JsonRule::None,
                               .scope = Scope::None,
                               .args = cmd::Args::exactly(2),
                               .flags = defineScopeFlag,
                               .run = aliasSetRun,
                               .longText = kSetHelp,
                           }),
          command("alias", CommandDecl<NoOptions>{
                               .use = "list",
                               .shortText = "List the aliases",
                               .json = JsonRule::None,
                               .scope = Scope::None,
                               .args = cmd::Args::none(),
                               .run = aliasListRun,
                           }),
          command("alias", CommandDecl<ScopeOptions>{
                               .use = "delete <name>",
                               .shortText = "Delete an alias",
                               .json = JsonRule::None,
                               .scope = Scope::None,
                               .args = cmd::Args::exactly(1),
                               .complete = completeAliasNames,
                               .flags = defineScopeFlag,
                               .run = aliasDeleteRun,
                           })};
}

}  // namespace vorl::cli
