/*
 * Supplies the parts that the secret and variable commands have in common, with deletion as a
 * ready-made command declaration. The caller passes the kind, the request builder and the
 * completer, so a single declaration serves both kinds. Names are checked by the validator, go
 * into the request as typed, and are shown in messages in their stored upper-case form.
 */
#include "cli/actions/named_entries.h"

#include "base/error.h"
#include "cli/checks/checks.h"

namespace vorl::cli {


std::string storedName(const std::string& name) {
  std::string upper = name;
  // Changes only the bytes a to z, whatever the locale: "my_key1" becomes "MY_KEY1".
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return upper;
}

void checkName(const std::string& name) {
  // An empty problem text means that the name is acceptable.
  if (std::string problem = actionsNameProblem(name); !problem.empty()) throw base::Error(problem);
}

std::string repoName(Context& ctx) { return ctx.repo().fullName(); }

CommandDecl<ConfirmOptions> deleteDecl(const std::string& kind, NamedRequest request, Completer complete) {
  // The lambdas capture kind and request by value because they run after this function has
  // returned.
  return CommandDecl<ConfirmOptions>{
                           .use = "delete <name>",
                           .shortText = "Delete a " + kind,
                           .json = JsonRule::None,
                           .args = cmd::Args::exactly(1),
                           .validators = {checkName},
                           .complete = std::move(complete),
                           .flags = defineConfirmFlags,
                           .call = [kind, request](Context& ctx, const ConfirmOptions& o,
                                                   const Args& args) -> std::optional<Call> {
                             const std::string name = storedName(args[0]);
                             const std::string question = "Delete " + kind + " " + name + " of " + repoName(ctx) + "? [y/N] ";
                             // A declined question gives no call, so the delete request is not
                             // even built.
                             if (!o.yes && !confirm(ctx, question)) return std::nullopt;
                             return Call{request(ctx.repo(), args[0]), "Deleted " + kind + " " + name};
                           },
                           .notFound = [kind](Context& ctx, const Args& args) {
                             return kind + " " + storedName(args[0]) + " not found in " + repoName(ctx);
                           },
                       };
}

}  // namespace vorl::cli
