// Variables of the repository's Actions: plain values the workflows read.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/actions.h"
#include "base/error.h"
#include "cli/actions/named_entries.h"
#include "cli/completion/completion.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"

namespace vorl::cli {
namespace {

/// Creates the variable, or updates it when it exists already (the server answers 409 for it).
std::optional<Call> variableSetCall(Context& ctx, const NoOptions&, const Args& args) {
  api::Client& client = ctx.client();
  const api::Request create = api::createVariable(ctx.repo(), args[0], args[1]);
  const api::Request update = api::updateVariable(ctx.repo(), args[0], args[1]);
  auto existed = std::make_shared<bool>(false);
  return Call{.request = create,
              .doneFor = [existed, name = storedName(args[0])](const api::HttpResponse&) {
                return std::string(*existed ? "Updated" : "Created") + " variable " + name;
              },
              .send = [create, update, existed](api::Client& c) {
                api::HttpResponse response = c.Send(create);
                *existed = response.status == 409;
                return *existed ? c.Send(update) : response;
              }};
}

}  // namespace

CommandTable variableCommands() {
  return {
      group("", "variable", "Manage the variables of the repository's Actions"),
      command("variable", CommandDecl<NoOptions, std::vector<api::Variable>>{
                              .use = "list",
                              .shortText = "List variable names",
                              .json = JsonRule::ServerAnswer,
                              .args = cmd::Args::none(),
                              .call = [](Context& ctx, const NoOptions&, const Args&) -> std::optional<Call> {
                                return Call{api::listVariables(ctx.repo()), ""};
                              },
                              .render =
                                  [](Context& ctx, const std::vector<api::Variable>& variables, const NoOptions&,
                                     const Args&) {
                                    if (variables.empty()) ctx.err() << "No variables in " << repoName(ctx) << ".\n";
                                    for (const auto& v : variables) ctx.out() << v.Name << "\n";
                                  },
                          }),
      command("variable", CommandDecl<NoOptions, api::Variable>{
                              .use = "get <name>",
                              .shortText = "Print a variable's value",
                              .json = JsonRule::ServerAnswer,
                              .args = cmd::Args::exactly(1),
                              .validators = {checkName},
                              .complete = completeVariableNames,
                              .call = [](Context& ctx, const NoOptions&, const Args& args) -> std::optional<Call> {
                                return Call{api::getVariable(ctx.repo(), args[0]), ""};
                              },
                              .render = [](Context& ctx, const api::Variable& v, const NoOptions&,
                                           const Args&) { ctx.out() << v.Data << "\n"; },
                          }),
      command("variable", CommandDecl<>{
                              .use = "set <name> <value>",
                              .shortText = "Create a variable or change its value",
                              .json = JsonRule::None,
                              .args = cmd::Args::exactly(2),
                              .validators = {checkName},
                              .complete = completeVariableNames,
                              .call = variableSetCall,
                          }),
      command("variable", deleteDecl("variable", api::deleteVariable, completeVariableNames)),
  };
}

}  // namespace vorl::cli
