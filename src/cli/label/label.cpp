/*
 * Declares the label commands as a table and supplies the functions its entries point to. A call
 * function turns options and arguments into a request with an optional closing message, and a
 * render function, where an entry has one, prints the decoded answer. Delete and modify send a
 * listing request of their own first, because the endpoints want an id and the user gives a name.
 * An exception thrown while a call is being prepared means that no change request is returned.
 */
#include "cli/label/label.h"
#include "cli/names/match.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "api/labels.h"
#include "base/error.h"
#include "base/integer.h"
#include "base/quote.h"
#include "base/tabwriter.h"
#include "cli/completion/completion.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"

namespace vorl::cli {
namespace {

// The flags for name and colour are marked as required where they are defined; the description may
// stay empty.
struct LabelCreateOptions {
  std::string name;
  std::string color;
  std::string description;
};

/// A flag given with an empty value still counts: that is how a description is cleared.
struct LabelModifyOptions {
  std::optional<std::string> name;
  std::optional<std::string> color;
  std::optional<std::string> description;
};

/// Spaces that right-align a number of `used` digits to `width`.
std::string padding(std::size_t used, std::size_t width) {
  // Sizes are unsigned, so the subtraction is done only when it cannot go below zero: 1 digit in
  // width 3 gives two spaces, 4 digits give none.
  return std::string(width > used ? width - used : 0, ' ');
}

std::optional<Call> labelCreateCall(Context& ctx, const LabelCreateOptions& o, const Args&) {
  // The message is left empty because the entry's render function prints the name that the server
  // returned.
  return Call{api::createLabel(ctx.repo(), o.name, o.color, o.description), ""};
}

std::optional<Call> labelDeleteCall(Context& ctx, const NoOptions&, const Args& args) {
  api::Client& client = ctx.client();
  // Accepts a name or an id. The whole label is kept, since the request needs its id and the
  // message its name.
  const api::Label label = findLabel(api::fetch<std::vector<api::Label>>(client, api::listLabels(ctx.repo())), args[0]);
  // This command has no render function, so its closing message is composed here, while the name
  // is still at hand.
  return Call{api::deleteLabel(ctx.repo(), label.ID), "Deleted label " + label.Name};
}

std::optional<Call> labelModifyCall(Context& ctx, const LabelModifyOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  // Only the name is matched here; a number is taken as a label's name, unlike in labelDeleteCall.
  const api::Label label =
      findLabelByName(api::fetch<std::vector<api::Label>>(client, api::listLabels(ctx.repo())), args[0]);
  nlohmann::json changes = nlohmann::json::object();
  // Pointers to the optionals let one loop handle all three fields. A new field needs a row here
  // as well as a flag and a member in LabelModifyOptions.
  const std::pair<const char*, const std::optional<std::string>*> fields[] = {
      {"name", &o.name}, {"color", &o.color}, {"description", &o.description}};
  for (const auto& [key, value] : fields) {
    // The first star follows the pointer and tests whether the flag was given; the second reads
    // the text. With only `--color` given, the object holds just "color", so the name and
    // description are not sent.
    if (*value) changes[key] = **value;
  }
  // Checked after the lookup, so a wrong label name is reported first. Throwing here keeps an
  // empty edit from being returned as a call.
  if (changes.empty()) throw base::Error("no changes specified");
  return Call{api::editLabel(ctx.repo(), label.ID, changes), ""};
}

}  // namespace

void writeLabelTable(const std::vector<api::Label>& labels, const Palette& palette, std::ostream& out) {
  std::size_t idWidth = 0;
  // Only the ids need a width of their own, because they are aligned to the right; the table
  // writer takes care of the other columns. Ids 7 and 120 give width 3, and 7 then gets two
  // leading spaces.
  for (const auto& label : labels) idWidth = std::max(idWidth, std::to_string(label.ID).size());
  base::TabWriter table(out);
  for (const auto& label : labels) {
    const std::string id = std::to_string(label.ID);
    // The "#" follows the tab, so it belongs to the colour's cell and is aligned with it.
    table << padding(id.size(), idWidth) << id << "\t" << palette.colorString(label.Name, label.Color) << "\t#"
          << label.Color << "\t" << label.Description << "\n";
  }
  // Column widths depend on all the rows, so the table is flushed once, after the loop.
  table.flush();
}

CommandTable labelCommands() {
  // Delete and modify share this completer, which offers labels for the first argument only.
  const Completer labelNames = [](const Session& s) { return firstArgOnly(completeLabels(s)); };
  // The group is declared with an empty parent, which puts `label` at the top level; the entries
  // after it name "label" as their parent.
  return {
      group("", "label", "Manage labels"),
      listWithTwin("label", "labels",
                   CommandDecl<NoOptions, std::vector<api::Label>>{
                       .use = "list",
                       .shortText = "List labels",
                       .json = JsonRule::ServerAnswer,
                       .call = [](Context& ctx, const NoOptions&, const Args&) -> std::optional<Call> {
                         return Call{api::listLabels(ctx.repo()), ""};
                       },
                       .render =
                           [](Context& ctx, const std::vector<api::Label>& labels, const NoOptions&, const Args&) {
                             if (labels.empty()) {
                               // Sent to the error stream, so that a script reading the output
                               // sees no rows rather than a sentence.
                               ctx.err() << "No labels.\n";
                               return;
                             }
                             writeLabelTable(labels, ctx.palette(), ctx.out());
                           },
                   }),
      command("label", CommandDecl<LabelCreateOptions, api::Label>{
                           .use = "create",
                           .shortText = "Create a label",
                           .json = JsonRule::None,
                           .flags =
                               [](cmd::Command& c, LabelCreateOptions& o) {
                                 c.flags().stringVar(&o.name, "name", 0, "", "label `name`");
                                 c.flags().stringVar(&o.color, "color", 0, "", "hex `color` (e.g. #ee0701)");
                                 c.flags().stringVar(&o.description, "description", 0, "", "label description `text`");
                                 // labelCreateCall passes both values on without checking them, so
                                 // their presence is enforced here.
                                 c.markFlagRequired("name");
                                 c.markFlagRequired("color");
                               },
                           .call = labelCreateCall,
                           .render = [](Context& ctx, const api::Label& created, const LabelCreateOptions&,
                                        const Args&) { ctx.out() << "Created label " << created.Name << "\n"; },
                       }),
      command("label", CommandDecl<>{
                           .use = "delete <name|id>",
                           .shortText = "Delete a label by name or numeric id",
                           .json = JsonRule::None,
                           .args = cmd::Args::exactly(1),
                           .complete = labelNames,
                           .call = labelDeleteCall,
                       }),
      command("label", CommandDecl<LabelModifyOptions, api::Label>{
                           .use = "modify <name>",
                           .shortText = "Modify a label",
                           .json = JsonRule::None,
                           .args = cmd::Args::exactly(1),
                           .complete = labelNames,
                           .flags =
                               [](cmd::Command& c, LabelModifyOptions& o) {
                                 // The optional targets keep "not given" apart from "given as
                                 // empty", which is what labelModifyCall tests.
                                 c.flags().optionalStringVar(&o.name, "name", 0, "new `name`");
                                 c.flags().optionalStringVar(&o.color, "color", 0, "new hex `color`");
                                 c.flags().optionalStringVar(&o.description, "description", 0, "new description `text`");
                               },
                           .call = labelModifyCall,
                           .render = [](Context& ctx, const api::Label& updated, const LabelModifyOptions&,
                                        const Args&) { ctx.out() << "Updated label " << updated.Name << "\n"; },
                       }),
  };
}

}  // namespace vorl::cli
