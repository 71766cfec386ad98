// Variables of the repository's Actions: plain values the workflows read.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <algorithm>

#include "api/actions.h"
#include "api/paging.h"
#include "base/display_width.h"
#include "base/error.h"
#include "base/tabwriter.h"
#include "cli/core/output.h"
#include "cli/actions/named_entries.h"
#include "cli/completion/completion.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"

namespace vorl::cli {
namespace {

/// The most columns a value takes in the list when the terminal does not say.
constexpr std::size_t kValueColumns = 60;

/// The listing, then each variable read for its value (the listing carries none), all at
/// once: one answer whose body is their records in the listing's order.
api::HttpResponse readVariables(api::Client& client, const api::RepoRef& repo) {
  // The listing's answer is kept whole, as it also serves as the frame for the merged result
  // below.
  api::HttpResponse listed = client.send(api::listVariables(repo));
  const auto variables = api::Result<std::vector<api::Variable>>(listed);
  // With no variables there is nothing to read, and the listing's own body is already the right
  // answer.
  if (variables.empty()) return listed;
  // Presents each variable as a page of its own. Page numbers start at 1 and vector indexes at 0:
  // with three variables, pages 1, 2 and 3 read entries 0, 1 and 2. The captures are references,
  // so this function object must not outlive readVariables.
  const api::PageRequest read = [&repo, &variables](int64_t index, int64_t) {
    return api::getVariable(repo, variables[static_cast<std::size_t>(index - 1)].Name);
  };
  const std::vector<api::HttpResponse> answers =
      api::readPagesAtOnce(client, read, 1, static_cast<int64_t>(variables.size()), 1);
  // The records are joined as raw JSON text, so fields that api::Variable does not hold still
  // reach the JSON output.
  std::string merged = "[";
  for (const api::HttpResponse& answer : answers) {
    // A failed read throws here and ends the whole listing, rather than leaving out a variable
    // unnoticed.
    const std::string& record = api::checkedBody(answer);
    // A length above 1 means that a record already follows the "[", so the comma goes before the
    // second and later records only.
    merged += (merged.size() > 1 ? "," : "") + record;
  }
  // Just the body is replaced; the status stays that of the listing.
  listed.body = merged + "]";
  return listed;
}

/// One line of `value` fit for a cell of `columns` columns: the first line, cut with "…" when
/// there is more.
std::string valueCell(const std::string& value, std::size_t columns) {
  const auto end = value.find_first_of("\r\n");
  // A value on one line needs no mark of its own; fitWidth only has to hold it to the width.
  if (end == std::string::npos) return base::fitWidth(value, columns);
  // The mark is added before fitting, so it counts towards the width: "a\nb" becomes "a…". A
  // carriage return ends the line too, so none reaches the terminal.
  return base::fitWidth(value.substr(0, end) + "\u2026", columns);
}

// Measures the names first, since the room left for the values depends on the longest name and on
// the terminal.
void renderVariables(Context& ctx, const std::vector<api::Variable>& variables, const NoOptions&, const Args&) {
  if (variables.empty()) {
    ctx.err() << "No variables in " << repoName(ctx) << ".\n";
    return;
  }
  std::size_t nameWidth = 0;
  for (const auto& v : variables) nameWidth = std::max(nameWidth, base::displayWidth(v.Name));
  std::size_t columns = kValueColumns;
  // Without a terminal width, as when the output goes to a pipe, the fixed kValueColumns applies.
  if (const int terminal = base::terminalColumns(STDOUT_FILENO); terminal > 0) {
    const auto width = static_cast<std::size_t>(terminal);
    // With names of up to 20 columns, a terminal of 80 leaves 80 - 20 - 2 = 58 for the value,
    // while one of 30 is not above 32 and gives the minimum of 10. The comparison also keeps the
    // unsigned subtraction from wrapping around.
    columns = width > nameWidth + 12 ? width - nameWidth - 2 : 10;
  }
  base::TabWriter table(ctx.out());
  for (const auto& v : variables) table << v.Name << "\t" << valueCell(v.Data, columns) << "\n";
  table.flush();
}

/// Creates the variable, or updates it when it exists already (the server answers 409 for it).
std::optional<Call> variableSetCall(Context& ctx, const NoOptions&, const Args& args) {
  // Both requests are built up front from the same arguments; which of them counts is known only
  // once the server has answered the first.
  const api::Request create = api::createVariable(ctx.repo(), args[0], args[1]);
  const api::Request update = api::updateVariable(ctx.repo(), args[0], args[1]);
  // Shared by the two closures below: send writes it and doneFor reads it. Each holds its own
  // pointer to the one flag, so the result survives the return of this function. The message is
  // right only if send has run before.
  auto existed = std::make_shared<bool>(false);
  return Call{.request = create,
              .doneFor = [existed, name = storedName(args[0])](const api::HttpResponse&) {
                return std::string(*existed ? "Updated" : "Created") + " variable " + name;
              },
              .send = [create, update, existed](api::Client& c) {
                api::HttpResponse response = c.send(create);
                *existed = response.status == 409;
                // After a 409 the caller sees the answer to the update, not the conflict. Any
                // other answer to the create, failures included, is passed on as it is and no
                // update is sent.
                return *existed ? c.send(update) : response;
              }};
}

}  // namespace

CommandTable variableCommands() {
  return {
      group("", "variable", "Manage the variables of the repository's Actions"),
      command("variable", CommandDecl<NoOptions, std::vector<api::Variable>>{
                              .use = "list",
                              .shortText = "List variables and their values",
                              .json = JsonRule::ServerAnswer,
                              .args = cmd::Args::none(),
                              .call = [](Context& ctx, const NoOptions&, const Args&) -> std::optional<Call> {
                                api::Client& client = ctx.client();
                                // The send function replaces the plain sending of the request: it
                                // returns the listing with the values merged in, and that body is
                                // what render and the JSON output work from.
                                return Call{.request = api::listVariables(ctx.repo()), .client = &client,
                                            .send = [repo = ctx.repo()](api::Client& c) { return readVariables(c, repo); }};
                              },
                              .render = renderVariables,
                              .notFound = repositoryNotFound(),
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
                              .notFound = [](Context& ctx, const Args& args) {
                                return "variable " + storedName(args[0]) + " not found in " + repoName(ctx);
                              },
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
