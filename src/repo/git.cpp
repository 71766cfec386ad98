#include "repo/git.h"

#include "base/error.h"
#include "base/quote.h"
#include "base/utf8.h"

namespace vorl::repo {

base::ProcessResult runGit(const std::string& dir, const std::vector<std::string>& args, const GitIo& io) {
  base::ProcessSpec child;
  child.argv.reserve(args.size() + 1);
  child.argv.emplace_back("git");
  child.argv.insert(child.argv.end(), args.begin(), args.end());
  child.dir = dir;
  child.input = io.input;
  child.extraEnv = io.extraEnv;
  child.out = io.out;
  child.err = io.err;
  return base::runProcess(child);
}

std::string gitOutput(const std::string& dir, const std::vector<std::string>& args) {
  const base::ProcessResult r = runGit(dir, args);
  return r.ok() ? base::trimSpace(r.out) : std::string();
}

const std::string& notOption(const std::string& value, std::string_view what) {
  if (value.starts_with('-')) {
    throw base::Error("refusing " + std::string(what) + " " + base::quote(value) + ": git would read it as an option");
  }
  return value;
}

void gitRun(const std::vector<std::string>& args) {
  GitIo io;
  io.out = base::StreamMode::Discard;
  const base::ProcessResult r = runGit("", args, io);
  if (r.ok()) return;
  std::string message = "git ";
  for (std::size_t i = 0; i < args.size(); ++i) message += (i == 0 ? "" : " ") + args[i];
  message += ": " + std::string(r.error().what());
  if (const std::string stderrText = base::trimSpace(r.err); !stderrText.empty()) message += ": " + stderrText;
  throw base::Error(message, r.exitStatus);
}

}  // namespace vorl::repo
