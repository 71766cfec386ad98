// Secrets and variables of the repository's Actions. A secret's value is read from standard
// input only (a pipe, or typed without echo) and goes nowhere but into the request body.
#include <optional>
#include <string>

#include "api/actions.h"
#include "base/error.h"
#include "base/hidden_input.h"
#include "base/tabwriter.h"
#include "base/timefmt.h"
#include "cli/changes.h"
#include "cli/checks.h"
#include "cli/completion.h"
#include "cli/root.h"
#include "cli/runner.h"

namespace vorl::cli {
namespace {

/// The name as the server stores it (upper case), once the name rule let it through.
std::string storedName(const std::string& name) {
  // Works on a copy, because callers still send the name as typed and use this form only in
  // messages and prompts.
  std::string upper = name;
  // Changes ASCII letters alone, independent of the locale: 'm' is 109 - 97 + 65 = 77, 'M', while
  // digits and underscores pass through, so "my_key2" becomes "MY_KEY2".
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return upper;
}

/// A validator of the name rule, run before anything is sent.
void checkName(const std::string& name) {
  // The rule reports a problem as text and acceptance as an empty string; the text becomes the
  // error message unchanged.
  if (std::string problem = actionsNameProblem(name); !problem.empty()) throw base::Error(problem);
}

// For messages and prompts only; requests take the client itself.
std::string repoName(Context& ctx) { return ctx.client().Owner + "/" + ctx.client().Repo; }

// A run of its own rather than a declared call, because it has to read the value first and its
// closing message depends on the response status.
void secretSet(Context& ctx, const NoOptions&, const Args& args) {
  const std::string name = storedName(args[0]);
  // Descriptor 0 is standard input. The prompt goes to the error stream, so standard output
  // carries nothing but the final message.
  const std::string value = base::readHidden(0, ctx.err(), "Value of secret " + name + ": ");
  // Stops before the client is even asked for, so an empty pipe cannot replace an existing secret
  // with nothing.
  if (value.empty()) throw base::Error("the secret value is empty");
  api::Client& client = ctx.client();
  const api::HttpResponse response = client.Send(api::setSecret(client, args[0], value));
  // The status is checked before the message below, so a refused request is not announced as a
  // success.
  api::checkedBody(response);
  // One request both creates and replaces; 201 alone means a new secret, and another accepted
  // status such as 204 is reported as "Updated".
  ctx.out() << (response.status == 201 ? "Created" : "Updated") << " secret " << name << "\n";
}

// Tries to create first and falls back to an update, which needs no listing beforehand and costs a
// second request only when the variable exists.
void variableSet(Context& ctx, const NoOptions&, const Args& args) {
  api::Client& client = ctx.client();
  const std::string name = storedName(args[0]);
  // Create, or update the variable that exists already (the server answers 409 for it).
  api::HttpResponse response = client.Send(api::createVariable(client, args[0], args[1]));
  // Remembered before the response is overwritten below, since the message depends on the first
  // answer.
  const bool existed = response.status == 409;
  // Replaces the 409, so the check that follows judges the request that counts. A 201 gives
  // "Created"; a 409 followed by an accepted update gives "Updated"; another failure of the first
  // request skips the update and goes straight to the check.
  if (existed) response = client.Send(api::updateVariable(client, args[0], args[1]));
  api::checkedBody(response);
  ctx.out() << (existed ? "Updated" : "Created") << " variable " << name << "\n";
}

/// The request that deletes a secret or variable by name.
using NamedRequest = api::Request (*)(const api::Client&, std::string_view);

/// The entry of "<kind> delete <name>": asks first unless --yes.
CommandEntry deleteEntry(const std::string& kind, NamedRequest request, Completer complete) {
  // Serves secrets and variables alike: the kind supplies the parent group and the wording, the
  // function pointer the request. Both are captured by value, since the entry is used after this
  // function returns.
  return command(kind, CommandSpec<ConfirmOptions>{
                           .use = "delete <name>",
                           .shortText = "Delete a " + kind,
                           .json = JsonRule::None,
                           .args = cmd::Args::exactly(1),
                           .validators = {checkName},
                           .complete = std::move(complete),
                           .flags = defineYesFlag,
                           .call = [kind, request](Context& ctx, const ConfirmOptions& o,
                                                   const Args& args) -> std::optional<Call> {
                             const std::string name = storedName(args[0]);
                             // Names the repository as well as the item, so that someone in the
                             // wrong directory can notice before agreeing.
                             const std::string question = "Delete " + kind + " " + name + " of " + repoName(ctx) + "? [y/N] ";
                             // With --yes the question is skipped altogether. A refusal returns no
                             // call, and the runner then sends nothing, prints nothing and ends
                             // without an error.
                             if (!o.yes && !confirm(ctx, question)) return std::nullopt;
                             // The text is the closing line, which the runner prints only after
                             // the status was checked.
                             return Call{request(ctx.client(), args[0]), "Deleted " + kind + " " + name};
                           },
                       });
}

}  // namespace

// Offers no command that prints a value: a secret can be listed by name, set and deleted.
CommandTable secretCommands() {
  return {
      group("", "secret", "Manage the secrets of the repository's Actions"),
      command("secret", CommandSpec<NoOptions, std::vector<api::Secret>>{
                            .use = "list",
                            .shortText = "List secret names and when they were created",
                            .json = JsonRule::ServerAnswer,
                            .args = cmd::Args::none(),
                            .call = [](Context& ctx, const NoOptions&, const Args&) -> std::optional<Call> {
                              // The closing text is empty because the render function below
                              // produces the output.
                              return Call{api::listSecrets(ctx.client()), ""};
                            },
                            .render =
                                [](Context& ctx, const std::vector<api::Secret>& secrets, const NoOptions&,
                                   const Args&) {
                                  // Written to the error stream, so a script reading the list sees
                                  // no lines rather than a sentence.
                                  if (secrets.empty()) {
                                    ctx.err() << "No secrets in " << repoName(ctx) << ".\n";
                                    return;
                                  }
                                  base::TabWriter tw(ctx.out());
                                  for (const auto& s : secrets) {
                                    // The creation time is optional; without it the name is still
                                    // listed, with an empty second cell.
                                    tw << s.Name << "\t" << (s.CreatedAt ? base::formatDisplay(*s.CreatedAt) : "") << "\n";
                                  }
                                  tw.flush();
                                },
                        }),
      command("secret", CommandSpec<>{
                            .use = "set <name>",
                            .shortText = "Create or replace a secret; its value is read from standard input",
                            .json = JsonRule::None,
                            .args = cmd::Args::exactly(1),
                            .validators = {checkName},
                            .complete = completeSecretNames,
                            .run = secretSet,
                        }),
      deleteEntry("secret", api::deleteSecret, completeSecretNames),
  };
}

// Differs from the secrets in having a "get", and in taking the value for "set" as a second
// argument instead of from standard input.
CommandTable variableCommands() {
  return {
      group("", "variable", "Manage the variables of the repository's Actions"),
      command("variable", CommandSpec<NoOptions, std::vector<api::Variable>>{
                              .use = "list",
                              .shortText = "List variable names",
                              .json = JsonRule::ServerAnswer,
                              .args = cmd::Args::none(),
                              .call = [](Context& ctx, const NoOptions&, const Args&) -> std::optional<Call> {
                                return Call{api::listVariables(ctx.client()), ""};
                              },
                              .render =
                                  [](Context& ctx, const std::vector<api::Variable>& variables, const NoOptions&,
                                     const Args&) {
                                    // Needs no early return: the loop below prints nothing for an
                                    // empty list.
                                    if (variables.empty()) ctx.err() << "No variables in " << repoName(ctx) << ".\n";
                                    // Prints names only, one to a line with no table; a value is
                                    // shown by "get".
                                    for (const auto& v : variables) ctx.out() << v.Name << "\n";
                                  },
                          }),
      command("variable", CommandSpec<NoOptions, api::Variable>{
                              .use = "get <name>",
                              .shortText = "Print a variable's value",
                              .json = JsonRule::ServerAnswer,
                              .args = cmd::Args::exactly(1),
                              .validators = {checkName},
                              .complete = completeVariableNames,
                              .call = [](Context& ctx, const NoOptions&, const Args& args) -> std::optional<Call> {
                                // The name is sent as typed, having passed the name rule; the
                                // render function prints the value alone with a line end, which
                                // suits use in a script.
                                return Call{api::getVariable(ctx.client(), args[0]), ""};
                              },
                              .render = [](Context& ctx, const api::Variable& v, const NoOptions&,
                                           const Args&) { ctx.out() << v.Data << "\n"; },
                          }),
      command("variable", CommandSpec<>{
                              .use = "set <name> <value>",
                              .shortText = "Create a variable or change its value",
                              .json = JsonRule::None,
                              .args = cmd::Args::exactly(2),
                              .validators = {checkName},
                              .complete = completeVariableNames,
                              .run = variableSet,
                          }),
      deleteEntry("variable", api::deleteVariable, completeVariableNames),
  };
}

}  // namespace vorl::cli
