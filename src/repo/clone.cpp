/*
 * Clones repositories and reads or adds remotes by running git as a child process. Cloning leaves
 * git's output on the terminal, while the remote functions capture it to return a value or build
 * an error.
 */
#include "repo/clone.h"

#include <filesystem>
#include <system_error>

#include "base/error.h"
#include "base/url.h"
#include "repo/git.h"

namespace vorl::repo {

void clone(const std::string& url, const std::string& dir, const std::vector<std::string>& gitFlags) {
  std::error_code ignored;
  // Must be recorded before git runs, as it decides the cleanup later. The link itself is checked,
  // so a dangling symlink counts as existing.
  const bool existed = std::filesystem::exists(std::filesystem::symlink_status(dir, ignored));
  std::vector<std::string> args = {"clone"};
  args.insert(args.end(), gitFlags.begin(), gitFlags.end());
  // The caller's flags must precede "--", after which git reads words as operands.
  args.insert(args.end(), {"--", notOption(url, "clone URL"), dir});
  GitIo io;
  io.out = base::StreamMode::Inherit;
  io.err = base::StreamMode::Inherit;  // git's progress and its own reason for a failure
  const base::ProcessResult r = runGit("", args, io);
  if (r.ok()) return;
  // Cleanup errors are ignored so that git's failure is the one reported.
  if (!existed) std::filesystem::remove_all(dir, ignored);
  throw base::wrap("git clone " + base::withoutUserinfo(url), r.error());
}

std::optional<std::string> remoteURL(const std::string& dir, const std::string& name) {
  const base::ProcessResult r = runGit(dir, {"config", "--get", "remote." + name + ".url"});
  // Any failure of git, not just an unset key, gives an empty result.
  if (!r.ok()) return std::nullopt;
  std::string url = r.out;
  while (!url.empty() && (url.back() == '\n' || url.back() == '\r')) url.pop_back();
  return url;
}

void addRemote(const std::string& dir, const std::string& name, const std::string& url) {
  const base::ProcessResult r =
      runGit(dir, {"remote", "add", "--", notOption(name, "remote name"), notOption(url, "remote URL")});
  if (!r.ok()) {
    std::string reason = r.err;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    // Prefers git's own words, falling back to the process error when it printed none.
    throw base::Error("git remote add " + name + ": " + (reason.empty() ? r.error().what() : reason));
  }
}

}  // namespace vorl::repo
