#include "repo/branches.h"

#include <algorithm>
#include <string_view>

#include "base/error.h"
#include "base/quote.h"
#include "base/utf8.h"
#include "repo/git.h"

namespace vorl::repo {

void checkBranchName(const std::string& name) {
  if (!runGit("", {"check-ref-format", "--branch", name}).ok()) {
    throw base::Error("invalid branch name: " + base::quote(name));
  }
}

bool isAncestor(const std::string& ancestor, const std::string& descendant) {
  return runGit("", {"merge-base", "--is-ancestor", ancestor, descendant}).ok();
}

std::optional<std::string> remoteBranchCommit(const std::string& remote, const std::string& branch) {
  const std::string ref = "refs/heads/" + branch;
  const base::ProcessResult r = runGit("", {"ls-remote", "--exit-code", remote, ref});
  if (r.exitStatus == 2) return std::nullopt;  // 2: asked, and no such ref
  if (!r.ok()) {
    std::string message = "git ls-remote " + remote + ": " + r.error().what();
    if (const std::string why = base::trimSpace(r.err); !why.empty()) message += ": " + why;
    throw base::Error(message, r.exitStatus);
  }
  // One line per matching ref: "<commit>\t<ref>"; a pattern may also match longer names.
  std::string_view rest = r.out;
  while (!rest.empty()) {
    const std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    const auto tab = line.find('\t');
    if (tab != std::string_view::npos && line.substr(tab + 1) == ref) return std::string(line.substr(0, tab));
  }
  return std::nullopt;
}

void pushShowingProgress(const std::vector<std::string>& args, std::ostream& messages) {
  std::vector<std::string> argv{"push"};
  argv.insert(argv.end(), args.begin(), args.end());
  GitIo io;
  io.err = base::StreamMode::Inherit;
  const base::ProcessResult r = runGit("", argv, io);
  messages << r.out;
  messages.flush();
  if (!r.ok()) throw base::Error("git push: " + std::string(r.error().what()), r.exitStatus);
}

std::string commitOf(const std::string& rev) {
  return gitOutput("", {"rev-parse", "--verify", "--quiet", rev + "^{commit}"});
}

std::string fetchCommit(const std::string& source, const std::string& ref) {
  gitRun({"fetch", "--quiet", "--no-tags", source, ref});
  const std::string fetched = commitOf("FETCH_HEAD");
  if (fetched.empty()) throw base::Error("git fetch " + source + " " + ref + ": no commit fetched");
  return fetched;
}

}  // namespace vorl::repo
