#include "base/gzip.h"
#include "base/process.h"
#include "base/tempfile.h"
#include "base/terminal.h"
#include "cli/root.h"
#include "cli/state.h"

namespace vorl::cli {
namespace {

void manRun(cmd::Command& c) {
  const std::string_view compressed = processState().manPage;
  if (compressed.empty()) throw base::Error("man page not embedded in this build");
  const std::string page = base::gunzip(compressed);

  if (!base::isTerminalFd(1, false)) {
    c.out() << page;
    c.out().flush();
    if (!c.out()) throw base::Error("writing manual page: write error");
    return;
  }
  const base::TempFile file("vorl-", ".1");
  file.write(page);
  base::ProcessSpec child;
  child.argv = {"man", file.path()};
  child.inheritStdin = true;
  child.out = base::StreamMode::Inherit;
  child.err = base::StreamMode::Inherit;
  const base::ProcessResult result = base::runProcess(child);
  if (!result.ok()) throw result.error();
}

}  // namespace

void addManCommand(cmd::Command& root) {
  auto& man = root.addCommand(std::make_unique<cmd::Command>("man", "Display the manual page"));
  man.args = cmd::Args::none();
  man.run = [](cmd::Command& c, const std::vector<std::string>&) { manRun(c); };
}

}  // namespace vorl::cli
