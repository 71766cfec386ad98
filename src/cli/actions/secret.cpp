// Secrets of the repository's Actions. A secret's value is read from standard
// input only (a pipe, or typed without echo) and goes nowhere but into the request body.
#include <optional>
#include <string>

#include "api/actions.h"
#include "base/error.h"
#include "base/hidden_input.h"
#include "base/tabwriter.h"
#include "base/timefmt.h"
#include "cli/ask/changes.h"
#include "cli/checks/checks.h"
#include "cli/completion/completion.h"
#include "cli/actions/named_entries.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"

namespace vorl::cli {
namespace {
// Reads the value first and only then builds the request, so giving no value ends the command with
// nothing to send.
std::optional<Call> secretSetCall(Context& ctx, const NoOptions&, const Args& args) {
  // The upper-case name is for the prompt and the final message; the request below carries the
  // name as typed.
  const std::string name = storedName(args[0]);
  // Descriptor 0 is standard input. The prompt is written to the error stream, which keeps it out
  // of redirected output.
  const std::string value = base::readHidden(0, ctx.err(), "Value of secret " + name + ": ");
  // Empty input, such as a pipe that delivers nothing, must not replace an existing secret with an
  // empty one.
  if (value.empty()) throw base::Error("the secret value is empty");
  // The name is copied into the closure because the message is made from the server's answer,
  // after this function has returned.
  return Call{.request = api::setSecret(ctx.repo(), args[0], value),
              .doneFor = [name](const api::HttpResponse& response) {
                // One request both creates and replaces, so the status tells which it was: 201
                // reads "Created", and another status that gets this far, such as 204, reads
                // "Updated".
                return std::string(response.status == 201 ? "Created" : "Updated") + " secret " + name;
              }};
}

}  // namespace

CommandTable secretCommands() {
  return {
      group("", "secret", "Manage the secrets of the repository's Actions"),
      command("secret", CommandDecl<NoOptions, std::vector<api::Secret>>{
                            .use = "list",
                            .shortText = "List secret names and when they were created",
                            .json = JsonRule::ServerAnswer,
                            .args = cmd::Args::none(),
                            .call = [](Context& ctx, const NoOptions&, const Args&) -> std::optional<Call> {
                              // The second member is empty because a listing has no closing
                              // message to print; render produces the output.
                              return Call{api::listSecrets(ctx.repo()), ""};
                            },
                            .render =
                                [](Context& ctx, const std::vector<api::Secret>& secrets, const NoOptions&,
                                   const Args&) {
                                  if (secrets.empty()) {
                                    // Written to the error stream, so that standard output holds
                                    // names or nothing.
                                    ctx.err() << "No secrets in " << repoName(ctx) << ".\n";
                                    return;
                                  }
                                  base::TabWriter tw(ctx.out());
                                  for (const auto& s : secrets) {
                                    // A secret without a creation time keeps its row, with an
                                    // empty second cell.
                                    tw << s.Name << "\t" << (s.CreatedAt ? base::formatDisplay(*s.CreatedAt) : "") << "\n";
                                  }
                                  tw.flush();
                                },
                            .notFound = repositoryNotFound(),
                        }),
      command("secret", CommandDecl<>{
                            .use = "set <name>",
                            .shortText = "Create or replace a secret; its value is read from standard input",
                            .json = JsonRule::None,
                            .args = cmd::Args::exactly(1),
                            .validators = {checkName},
                            .complete = completeSecretNames,
                            .call = secretSetCall,
                        }),
      command("secret", deleteDecl("secret", api::deleteSecret, completeSecretNames)),
  };
}

}  // namespace vorl::cli
