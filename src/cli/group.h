#pragma once
// Registration shapes the command families share: groups that double as the short form of
// their `show`, and list commands with a top-level twin.
#include <string>
#include <string_view>

#include "base/error.h"
#include "cli/browser.h"
#include "cli/completion.h"
#include "cli/runner.h"
#include "cli/validators.h"

namespace vorl::cli {

/// The flags of a show command, and of the group that doubles as its short form.
struct ShowOptions {
  bool web = false;  ///< open the page in the browser instead of showing it here
};
inline void defineShowFlags(cmd::Command& c, ShowOptions& o) {
  c.flags().boolVar(&o.web, "web", 'w', false, "open in the web browser");
}

/// A group command `use` that doubles as the short form of its `show`: with one argument
/// (checked by `validator`) it runs show(ctx, argument, options); without one it prints its
/// help, or with --web opens the repository's list page `listPage` in the browser.
template <typename Show>
cmd::Command& addShowGroup(cmd::Command& parent, const Session& session, std::string use, std::string shortText,
                           Show show, cmd::ArgValidator validator, std::string listPage) {
  auto& group = parent.addCommand(std::make_unique<cmd::Command>(std::move(use), std::move(shortText)));
  group.args = cmd::Args::atMost(1);
  group.argValidators = {std::move(validator)};
  auto options = std::make_shared<ShowOptions>();
  defineShowFlags(group, *options);
  group.run = [&session, show, options, listPage](cmd::Command& self, const Args& args) {
    if (args.size() != 1 && !options->web) return self.printHelp();
    Context ctx(session, self);
    ctx.refuseJQWithoutJSON();
    if (args.size() != 1) {
      if (wantsWeb(ctx, options->web)) openListPage(ctx, listPage, "");
      return;
    }
    show(ctx, args[0], *options);
  };
  return group;
}

/// `c` takes `count` arguments, an issue number first: checked before anything runs and
/// completed from the repository's issues.
inline cmd::Command& takesIssueNumber(cmd::Command& c, const Session& session,
                                      cmd::Args count = cmd::Args::exactly(1)) {
  c.args = count;
  c.argValidators = {numberArg("issue number")};
  c.validArgsFunction = completeIssues(session);
  return c;
}

/// The command `name` directly under `parent`, which must have one: how a family adds its
/// commands to a group that another family defines.
inline cmd::Command& childCommand(cmd::Command& parent, std::string_view name) {
  cmd::Command* child = parent.findChild(name);
  if (child == nullptr) throw base::Error("no command " + std::string(name) + " under " + parent.name());
  return *child;
}

/// A group "<noun> [number]" and its "show <number>": both show the item numbered by their
/// argument (checked as `numberName`, completed by `complete`); the group alone prints its help.
template <typename Show>
cmd::Command& addGroupWithShow(cmd::Command& parent, const Session& session, const std::string& noun,
                               std::string groupShort, std::string showShort, Show show,
                               const std::string& numberName, const cmd::CompletionFunc& complete,
                               const std::string& listPage) {
  auto& group = addShowGroup(parent, session, noun + " [number]", std::move(groupShort), show, numberArg(numberName),
                             listPage);
  group.validArgsFunction = complete;
  auto& shown = addCommand<ShowOptions>(
      group, session, "show <number>", std::move(showShort),
      [show](Context& ctx, const ShowOptions& o, const Args& args) { show(ctx, args[0], o); }, defineShowFlags);
  shown.args = cmd::Args::exactly(1);
  shown.argValidators = {numberArg(numberName)};
  shown.validArgsFunction = complete;
  return group;
}

/// Adds `list` under `group` and its twin `twinName` under the root ("List x (alias for
/// 'group list')"): one handler, and the flags `define` binds for each.
template <typename Options, typename Run, typename Define>
void addListWithTwin(cmd::Command& group, const Session& session, const std::string& listShort,
                     const std::string& twinName, Run run, Define define) {
  addCommand<Options>(group, session, "list", listShort, run, define);
  addCommand<Options>(group.root(), session, twinName, listShort + " (alias for '" + group.name() + " list')", run,
                      define);
}

}  // namespace vorl::cli
