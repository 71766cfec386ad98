// A program of the test tree that drives the client set-up and the request core against the
// forge double, through the same code the commands use: the real tree with its global flags,
// `newClient`, `Client::send` and the libcurl transport. It is never installed.
#include <iostream>

#include "api/client.h"
#include "api/labels.h"
#include "cli/core/client_setup.h"
#include "cli/root.h"
#include "cli/core/runner.h"
#include "cli/core/state.h"
#include "cli/core/tree.h"

using vorl::cli::Args;
using vorl::cli::Context;

int main(int argc, char** argv) {
  vorl::cli::processState().args.assign(argv, argv + argc);
  vorl::cli::Session session;
  auto root = vorl::cli::newRootCommand(session);

  using vorl::cli::CommandDecl;
  using vorl::cli::JsonRule;
  using vorl::cli::NoOptions;
  vorl::cli::addCommands(
      *root, session,
      {{
          // get PATH...: one client from the working directory, one GET per path, bodies printed.
          vorl::cli::command("", CommandDecl<>{
                                     .use = "get <path>...",
                                     .shortText = "GET paths with one client",
                                     .json = JsonRule::None,
                                     .args = vorl::cmd::Args::atLeast(1),
                                     .run = [](Context& ctx, const NoOptions&, const Args& paths) {
                                       vorl::api::Client& client = ctx.client();
                                       for (const auto& path : paths) {
                                         ctx.out() << vorl::api::checkedBody(client.send("GET", path)) << "\n";
                                       }
                                     },
                                 }),
          // label-names: the decoded label names of the detected repository.
          vorl::cli::command("", CommandDecl<>{
                                     .use = "label-names",
                                     .shortText = "Label names through the label listing",
                                     .json = JsonRule::None,
                                     .run = [](Context& ctx, const NoOptions&, const Args&) {
                                       vorl::api::Client& client = ctx.client();
                                       const auto labels = vorl::api::fetch<std::vector<vorl::api::Label>>(
                                           client, vorl::api::listLabels(ctx.repo()));
                                       ctx.out() << vorl::api::joinedLabelNames(labels) << "\n";
                                     },
                                 }),
      }});

  return root->execute(std::vector<std::string>(argv + 1, argv + argc));
}
