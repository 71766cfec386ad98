#pragma once
// Entries the command families share: show commands with --web, and groups that double as the
// short form of their `show`.
#include <memory>
#include <string>

#include "cli/core/common_flags.h"
#include "cli/browser/browser.h"
#include "cli/core/runner.h"

namespace vorl::cli {

/// The flags of a show command, and of the group that doubles as its short form.
struct ShowOptions {
  bool web = false;  ///< open the page in the browser instead of showing it here
};
inline void defineShowFlags(cmd::Command& c, ShowOptions& o) {
  defineWebFlag(c, o.web);
}

/// The entry of a group "`use`" under `parent` and of its "show" command, both from the declaration
/// `show`: the group with one argument runs it; without one it prints its help, or with --web
/// opens the repository's list page `listPage`.
template <typename Record>
CommandEntry showGroup(std::string parent, std::string use, std::string shortText, std::string listPage,
                       CommandDecl<ShowOptions, Record> show) {
  std::string groupUse = use;
  return {std::move(parent), std::move(groupUse),
          [use, shortText, listPage, show](cmd::Command& at, const Session& session) -> cmd::Command& {
            checkDeclared(at, show);
            auto& group = at.addCommand(std::make_unique<cmd::Command>(use, shortText));
            group.args = cmd::Args::atMost(1);
            group.argValidators = show.validators;
            if (show.complete) group.validArgsFunction = show.complete(session);
            auto options = std::make_shared<ShowOptions>();
            defineShowFlags(group, *options);
            addScopeFlags(group, show.scope);
            auto declared = std::make_shared<const CommandDecl<ShowOptions, Record>>(show);
            group.run = [&session, options, declared, listPage](cmd::Command& self, const Args& args) {
              if (args.size() != 1 && !options->web) return self.printHelp();
              checkScope(self);
              Context ctx(session, self);
              if (args.size() == 1) return runDeclared(ctx, *declared, *options, args);
              ctx.applyJsonRule(declared->json);
              if (wantsWeb(ctx, options->web)) openListPage(ctx, listPage, "");
            };
            addDeclared(group, session, show);
            return group;
          }};
}

}  // namespace vorl::cli
