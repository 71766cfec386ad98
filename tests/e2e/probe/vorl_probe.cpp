// A program of the test tree that drives the client set-up and the request core against the
// forge double, through the same code the commands use: the real tree with its global flags,
// `newClient`, `Do` and the libcurl transport. It is never installed.
#include <iostream>

#include "api/client.h"
#include "cli/client.h"
#include "cli/root.h"
#include "cli/state.h"

using vorl::cmd::Command;

int main(int argc, char** argv) {
  auto& state = vorl::cli::processState();
  state.args.assign(argv, argv + argc);
  auto root = vorl::cli::newRootCommand();

  // get PATH...: one client from the working directory, one GET per path, bodies printed.
  auto& get = root->addCommand(std::make_unique<Command>("get <path>...", "GET paths with one client"));
  get.args = vorl::cmd::Args::atLeast(1);
  get.run = [](Command& c, const std::vector<std::string>& paths) {
    vorl::api::Client client = vorl::cli::newClient();
    for (const auto& path : paths) c.out() << vorl::api::RawResult(client.Do("GET", path)) << "\n";
  };

  // labels: the decoded label names of the detected repository.
  auto& labels = root->addCommand(std::make_unique<Command>("label-names", "Label names through FetchLabels"));
  labels.run = [](Command& c, const std::vector<std::string>&) {
    vorl::api::Client client = vorl::cli::newClient();
    c.out() << vorl::api::LabelNames(client.FetchLabels()) << "\n";
  };

  state.root = root.get();
  return root->execute(std::vector<std::string>(argv + 1, argv + argc));
}
