#include "cli/label.h"

#include <algorithm>
#include <memory>
#include <string>

#include "base/error.h"
#include "base/integer.h"
#include "base/quote.h"
#include "cli/client.h"
#include "cli/group.h"
#include "cli/output.h"
#include "cli/root.h"
#include "cli/state.h"

namespace vorl::cli {
namespace {

/// Spaces that widen text of `used` bytes to `width`.
std::string padding(std::size_t used, std::size_t width) {
  return std::string(width > used ? width - used : 0, ' ');
}

void labelListRun(cmd::Command& c) {
  api::Client client = newClient();
  if (jsonOutput()) {
    writeJSON(client.Do("GET", client.repoPath("/labels?limit=50")), c.out());
    return;
  }
  const std::vector<api::Label> labels = client.FetchLabels();
  if (labels.empty()) {
    c.err() << "No labels.\n";
    return;
  }
  writeLabelTable(labels, c.out());
}

void labelCreateRun(cmd::Command& c) {
  api::Client client = newClient();
  const api::Label created =
      client.CreateLabel(c.getString("name"), c.getString("color"), c.getString("description"));
  c.out() << "Created label " << created.Name << "\n";
}

void labelDeleteRun(cmd::Command& c, const std::string& text) {
  api::Client client = newClient();
  const api::Label label = findLabel(client.FetchLabels(), text);
  client.DeleteLabel(label.ID);
  c.out() << "Deleted label " << label.Name << "\n";
}

void labelModifyRun(cmd::Command& c, const std::string& name) {
  api::Client client = newClient();
  const api::Label label = findLabelByName(client.FetchLabels(), name);
  // A flag given with an empty value still counts: that is how a description is cleared.
  nlohmann::json changes = nlohmann::json::object();
  for (const char* flag : {"name", "color", "description"}) {
    if (c.changed(flag)) changes[flag] = c.getString(flag);
  }
  if (changes.empty()) throw base::Error("no changes specified");
  const api::Label updated = client.UpdateLabel(label.ID, changes);
  c.out() << "Updated label " << updated.Name << "\n";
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
  if (!id) return findLabelByName(labels, text);
  for (const auto& label : labels) {
    if (label.ID == *id) return label;
  }
  throw base::Error("label with id " + std::to_string(*id) + " not found");
}

void writeLabelTable(const std::vector<api::Label>& labels, std::ostream& out) {
  std::size_t idWidth = 0, nameWidth = 0, colorWidth = 0;
  for (const auto& label : labels) {
    idWidth = std::max(idWidth, std::to_string(label.ID).size());
    nameWidth = std::max(nameWidth, label.Name.size());
    colorWidth = std::max(colorWidth, label.Color.size() + 1);
  }
  for (const auto& label : labels) {
    const std::string id = std::to_string(label.ID);
    const std::string hex = "#" + label.Color;
    out << padding(id.size(), idWidth) << id << "  " << colorString(label.Name, label.Color, false)
        << padding(label.Name.size(), nameWidth) << "  " << hex << padding(hex.size(), colorWidth)
        << "  " << label.Description << "\n";
  }
}

void addLabelCommands(cmd::Command& root) {
  auto& group = root.addCommand(std::make_unique<cmd::Command>("label", "Manage labels"));
  addListWithTwin(group, "List labels", "labels", labelListRun, {});

  auto& create = group.addCommand(std::make_unique<cmd::Command>("create", "Create a label"));
  create.flags().stringFlag("name", 0, "", "label name");
  create.flags().stringFlag("color", 0, "", "hex color (e.g. #ee0701)");
  create.flags().stringFlag("description", 0, "", "label description");
  create.markFlagRequired("name");
  create.markFlagRequired("color");
  create.run = [](cmd::Command& c, const std::vector<std::string>&) { labelCreateRun(c); };

  auto& del = group.addCommand(
      std::make_unique<cmd::Command>("delete <name|id>", "Delete a label by name or numeric id"));
  del.args = cmd::Args::exactly(1);
  del.run = withArgument(labelDeleteRun);

  auto& modify = group.addCommand(std::make_unique<cmd::Command>("modify <name>", "Modify a label"));
  modify.args = cmd::Args::exactly(1);
  modify.flags().stringFlag("name", 0, "", "new name");
  modify.flags().stringFlag("color", 0, "", "new hex color");
  modify.flags().stringFlag("description", 0, "", "new description");
  modify.run = withArgument(labelModifyRun);
}

}  // namespace vorl::cli
