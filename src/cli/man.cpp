/*
 * Shows the manual page held compressed in the process state. The text is unpacked in memory, then
 * written straight to the output when descriptor 1 is no terminal, or handed to the `man` program
 * through a temporary file.
 */
#include "base/gzip.h"
#include "base/process.h"
#include "base/tempfile.h"
#include "base/terminal.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "cli/core/state.h"

namespace vorl::cli {
namespace {

void manRun(Context& ctx) {
  const std::string_view compressed = processState().manPage;
  if (compressed.empty()) throw base::Error("man page not embedded in this build");
  const std::string page = base::gunzip(compressed);

  if (!base::isTerminalFd(1, false)) {
    ctx.out() << page;
    ctx.out().flush();
    // Flushing first brings a failed write into the stream state, where this test finds it.
    if (!ctx.out()) throw base::Error("writing manual page: write error");
    return;
  }
  // Stays in scope until the child has finished, since `man` opens the page by its path.
  const base::TempFile file("vorl-", ".1");
  file.write(page);
  base::ProcessSpec child;
  child.argv = {"man", file.path()};
  // `man` shares the terminal's input, so a pager it starts can read keys.
  child.inheritStdin = true;
  child.out = base::StreamMode::Inherit;
  child.err = base::StreamMode::Inherit;
  const base::ProcessResult result = base::runProcess(child);
  if (!result.ok()) throw result.error();
}

}  // namespace

CommandTable manCommands() {
  return {command("", CommandDecl<>{
                          .use = "man",
                          .shortText = "Display the manual page",
                          .json = JsonRule::None,
                          .scope = Scope::None,
                          .args = cmd::Args::none(),
                          .run = [](Context& ctx, const NoOptions&, const Args&) { manRun(ctx); },
                      })};
}

}  // namespace vorl::cli
