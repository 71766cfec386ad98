/*
 * Starts git as a child process and offers its outcome in three forms: runGit returns the raw
 * result, gitOutput reduces a failure to an empty string, and gitRun turns it into an exception
 * built by gitFailure.
 */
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
  // An empty string may mean a failure or simply no output; a caller that must tell them apart
  // needs runGit.
  return r.ok() ? base::trimSpace(r.out) : std::string();
}

base::Error gitFailure(const std::string& what, const base::ProcessResult& r) {
  std::string message = what + ": " + r.error().what();
  if (const std::string why = base::trimSpace(r.err); !why.empty()) message += ": " + why;
  return base::Error(message, r.exitStatus);
}

const std::string& notOption(const std::string& value, std::string_view what) {
  if (value.starts_with('-')) {
    throw base::Error("refusing " + std::string(what) + " " + base::quote(value) + ": git would read it as an option");
  }
  // This is the caller's own object, so a reference kept from a call on a temporary would dangle.
  return value;
}

void gitRun(const std::vector<std::string>& args) {
  GitIo io;
  // Only standard output is dropped; gitFailure needs the captured standard error for its message.
  io.out = base::StreamMode::Discard;
  const base::ProcessResult r = runGit("", args, io);
  if (r.ok()) return;
  std::string command = "git";
  for (const std::string& arg : args) command += " " + arg;
  throw gitFailure(command, r);
}

}  // namespace vorl::repo
