#include "repo/worktree.h"

#include <vector>

#include "base/error.h"
#include "base/utf8.h"
#include "repo/git.h"

namespace vorl::repo {
namespace {

/// Whether git exits with status 0, all its output discarded.
bool gitSucceeds(const std::vector<std::string>& args) {
  GitIo io;
  io.out = base::StreamMode::Discard;
  io.err = base::StreamMode::Discard;
  return runGit("", args, io).ok();
}

}  // namespace

std::string defaultBranch(const std::string& url) {
  const base::ProcessResult r = runGit("", {"ls-remote", "--symref", "--", notOption(url, "source"), "HEAD"});
  if (!r.ok()) throw base::wrap("git ls-remote", r.error());
  return defaultBranchFromLsRemote(r.out);
}

std::string defaultBranchFromLsRemote(std::string_view output) {
  constexpr std::string_view kPrefix = "ref: refs/heads/";
  while (!output.empty()) {
    const auto nl = output.find('\n');
    const std::string_view line = output.substr(0, nl);
    output = nl == std::string_view::npos ? std::string_view() : output.substr(nl + 1);
    if (!line.starts_with(kPrefix)) continue;
    // The branch is followed by a tab and "HEAD"; a line with nothing after the prefix is skipped.
    const std::vector<std::string> words = base::splitFields(line.substr(kPrefix.size()));
    if (!words.empty()) return words.front();
  }
  throw base::Error("could not parse default branch from ls-remote output");
}

base::TempDir shallowClone(const std::string& url, const std::string& ref) {
  base::TempDir dir("vorl-clone-");
  std::vector<std::string> args = {"clone", "--quiet", "--depth=1"};
  if (!ref.empty()) args.push_back("--branch=" + ref);
  args.insert(args.end(), {"--", notOption(url, "source"), dir.path()});
  GitIo io;
  io.out = base::StreamMode::Discard;
  io.err = base::StreamMode::Inherit;  // the user reads git's own reason for a failed clone
  const base::ProcessResult r = runGit("", args, io);
  if (!r.ok()) throw base::wrap("git clone " + url, r.error());  // `dir` goes with the throw
  return dir;
}

bool isTrackedAndClean(const std::string& root, const std::string& path) {
  return gitSucceeds({"-C", root, "cat-file", "-e", "HEAD:" + path}) &&
         gitSucceeds({"-C", root, "diff", "--quiet", "HEAD", "--", path});
}

}  // namespace vorl::repo
