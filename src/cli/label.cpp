/*
 * Implements the label commands and the lookups and table they share. The API edits and deletes
 * labels by id while users mostly type names, so those commands first fetch the label list, find
 * the entry in it and then send the change with its id. Lookups throw when nothing matches, which
 * ends a command before it changes anything. Success messages use the name from the server's data,
 * not the text that was typed.
 */
#include "cli/label.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "api/labels.h"
#include "base/error.h"
#include "base/integer.h"
#include "base/quote.h"
#include "cli/completion.h"
#include "cli/group.h"
#include "cli/root.h"

namespace vorl::cli {
namespace {

// Name and colour are marked as required flags at registration; a description that was not given
// is sent as an empty string.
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

/// Spaces that widen text of `used` bytes to `width`.
std::string padding(std::size_t used, std::size_t width) {
  // The comparison comes first because the sizes are unsigned and a negative difference would wrap
  // to a huge count. With width 5, 3 used bytes give two spaces and 7 give none.
  return std::string(width > used ? width - used : 0, ' ');
}

void labelListRun(Context& ctx) {
  fetchAndShow<std::vector<api::Label>>(ctx, api::listLabels(ctx.client()), [&](const auto& labels) {
    if (labels.empty()) {
      ctx.err() << "No labels.\n";
      return;
    }
    writeLabelTable(labels, ctx.palette(), ctx.out());
  });
}

void labelCreateRun(Context& ctx, const LabelCreateOptions& o) {
  api::Client& client = ctx.client();
  const auto created = api::fetch<api::Label>(client, api::createLabel(client, o.name, o.color, o.description));
  ctx.out() << "Created label " << created.Name << "\n";
}

void labelDeleteRun(Context& ctx, const Args& args) {
  api::Client& client = ctx.client();
  // Fetching the list serves twice: it turns the argument into the id the endpoint needs, and it
  // keeps the name for the message once the label is gone.
  const api::Label label = findLabel(api::fetch<std::vector<api::Label>>(client, api::listLabels(client)), args[0]);
  // The body is not used, but success is reported only if checkedBody returns without throwing.
  api::checkedBody(client.Send(api::deleteLabel(client, label.ID)));
  ctx.out() << "Deleted label " << label.Name << "\n";
}

void labelModifyRun(Context& ctx, const LabelModifyOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  // Looks up by name only, so the argument "42" means a label called 42 and not the one with that
  // id.
  const api::Label label =
      findLabelByName(api::fetch<std::vector<api::Label>>(client, api::listLabels(client)), args[0]);
  nlohmann::json changes = nlohmann::json::object();
  // Pairs each JSON key with a pointer to its option, so the loop can tell an absent flag from an
  // empty one. Giving only `--description ""` yields an object with the single key "description"
  // and an empty value; name and colour stay out of the request and so are not touched.
  const std::pair<const char*, const std::optional<std::string>*> fields[] = {
      {"name", &o.name}, {"color", &o.color}, {"description", &o.description}};
  for (const auto& [key, value] : fields) {
    if (*value) changes[key] = **value;
  }
  // The lookup above runs first, so an unknown label is reported before missing flags are.
  if (changes.empty()) throw base::Error("no changes specified");
  const auto updated = api::fetch<api::Label>(client, api::editLabel(client, label.ID, changes));
  ctx.out() << "Updated label " << updated.Name << "\n";
}

}  // namespace

api::Label findLabelByName(const std::vector<api::Label>& labels, std::string_view name) {
  for (const auto& label : labels) {
    if (label.Name == name) return label;
  }
  throw base::Error("label " + base::quote(name) + " not found");
}

api::Label findLabel(const std::vector<api::Label>& labels, std::string_view text) {
  const std::optional<int64_t> id = base::parseInt64(text);
  // The kind of text decides the lookup once and for all: "bug" is searched by name, "42" by id,
  // with no second try by name if that id is missing.
  if (!id) return findLabelByName(labels, text);
  for (const auto& label : labels) {
    if (label.ID == *id) return label;
  }
  throw base::Error("label with id " + std::to_string(*id) + " not found");
}

void writeLabelTable(const std::vector<api::Label>& labels, const Palette& palette, std::ostream& out) {
  std::size_t idWidth = 0, nameWidth = 0, colorWidth = 0;
  for (const auto& label : labels) {
    idWidth = std::max(idWidth, std::to_string(label.ID).size());
    nameWidth = std::max(nameWidth, label.Name.size());
    // The extra byte is the "#" that the second pass puts before the colour; both passes must
    // agree on it.
    colorWidth = std::max(colorWidth, label.Color.size() + 1);
  }
  for (const auto& label : labels) {
    const std::string id = std::to_string(label.ID);
    const std::string hex = "#" + label.Color;
    // Ids are padded on the left and the other columns on the right. With ids 7 and 120 the width
    // is 3, so 7 is printed after two spaces.
    out << padding(id.size(), idWidth) << id << "  " << palette.colorString(label.Name, label.Color)
        << padding(label.Name.size(), nameWidth) << "  " << hex << padding(hex.size(), colorWidth)
        << "  " << label.Description << "\n";
  }
}

void addLabelCommands(cmd::Command& root, const Session& session) {
  auto& group = root.addCommand(std::make_unique<cmd::Command>("label", "Manage labels"));
  // The lambda only adapts labelListRun, which takes no options, to the handler shape expected
  // here.
  addListWithTwin<NoOptions>(
      group, session, "List labels", "labels", [](Context& ctx, const NoOptions&) { labelListRun(ctx); },
      [](cmd::Command&, NoOptions&) {});

  auto& create = addCommand<LabelCreateOptions>(
      group, session, "create", "Create a label", labelCreateRun, [](cmd::Command& c, LabelCreateOptions& o) {
        c.flags().stringVar(&o.name, "name", 0, "", "label name");
        c.flags().stringVar(&o.color, "color", 0, "", "hex color (e.g. #ee0701)");
        c.flags().stringVar(&o.description, "description", 0, "", "label description");
      });
  create.markFlagRequired("name");
  create.markFlagRequired("color");

  auto& del = addCommand(group, session, "delete <name|id>", "Delete a label by name or numeric id", labelDeleteRun);
  // labelDeleteRun reads args[0] unchecked and depends on this count.
  del.args = cmd::Args::exactly(1);
  del.validArgsFunction = firstArgOnly(completeLabels(session));

  auto& modify = addCommand<LabelModifyOptions>(
      group, session, "modify <name>", "Modify a label", labelModifyRun, [](cmd::Command& c, LabelModifyOptions& o) {
        // Bound to optionals, so that labelModifyRun can leave out the fields whose flags were not
        // given.
        c.flags().optionalStringVar(&o.name, "name", 0, "new name");
        c.flags().optionalStringVar(&o.color, "color", 0, "new hex color");
        c.flags().optionalStringVar(&o.description, "description", 0, "new description");
      });
  modify.args = cmd::Args::exactly(1);
  modify.validArgsFunction = firstArgOnly(completeLabels(session));
}

}  // namespace vorl::cli
