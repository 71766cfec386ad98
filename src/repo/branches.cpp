#include "repo/branches.h"

#include <algorithm>

#include "base/error.h"
#include "base/quote.h"
#include "repo/git.h"

namespace vorl::repo {
namespace {

/// The lines of `text`, without their line ends.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::string_view line = text.substr(0, text.find('\n'));
    text.remove_prefix(std::min(text.size(), line.size() + 1));
    out.push_back(line);
  }
  return out;
}

}  // namespace

void checkBranchName(const std::string& name) {
  // check-ref-format --branch expands "@{-N}" instead of refusing it (a name it prints back
  // changed was such a shorthand) and takes "@", which git reads as HEAD.
  bool valid = !name.starts_with('-') && name != "@" && name.find("@{") == std::string::npos;
  if (valid) {
    const base::ProcessResult r = runGit("", {"check-ref-format", "--branch", name});
    valid = r.ok() && r.out == name + "\n";
  }
  if (!valid) throw base::Error("invalid branch name: " + base::quote(name));
}

bool isAncestor(const std::string& ancestor, const std::string& descendant) {
  return runGit("", {"merge-base", "--is-ancestor", "--end-of-options", ancestor, descendant}).ok();
}

std::optional<std::string> remoteBranchCommit(const std::string& remote, const std::string& branch) {
  const std::string ref = "refs/heads/" + branch;
  const base::ProcessResult r = runGit("", {"ls-remote", "--exit-code", "--", notOption(remote, "remote"), ref});
  if (r.exitStatus == 2) return std::nullopt;  // 2: asked, and no such ref
  if (!r.ok()) throw gitFailure("git ls-remote " + remote, r);
  // One line per matching ref: "<commit>\t<ref>"; a pattern may also match longer names.
  for (const std::string_view line : lines(r.out)) {
    const auto tab = line.find('\t');
    if (tab != std::string_view::npos && line.substr(tab + 1) == ref) return std::string(line.substr(0, tab));
  }
  return std::nullopt;
}

void pushShowingProgress(const std::vector<std::string>& options, const std::string& remote,
                         const std::vector<std::string>& refspecs, std::ostream& messages) {
  std::vector<std::string> argv{"push"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {"--", notOption(remote, "remote")});
  for (const std::string& refspec : refspecs) argv.push_back(notOption(refspec, "refspec"));
  GitIo io;
  io.err = base::StreamMode::Inherit;
  const base::ProcessResult r = runGit("", argv, io);
  messages << r.out;
  messages.flush();
  if (!r.ok()) throw base::Error("git push: " + std::string(r.error().what()), r.exitStatus);
}

std::string commitOf(const std::string& rev) {
  return gitOutput("", {"rev-parse", "--verify", "--quiet", "--end-of-options", rev + "^{commit}"});
}

std::string fetchCommit(const std::string& source, const std::string& ref) {
  // A ":" would make it a refspec that writes the ref after it.
  if (!ref.starts_with("refs/") || ref.find(':') != std::string::npos) {
    throw base::Error("refusing to fetch " + base::quote(ref) + ": not a full ref");
  }
  gitRun({"fetch", "--quiet", "--no-tags", "--", notOption(source, "fetch source"), ref});
  const std::string fetched = commitOf("FETCH_HEAD");
  if (fetched.empty()) throw base::Error("git fetch " + source + " " + ref + ": no commit fetched");
  return fetched;
}

void fetchRemoteBranch(const std::string& remote, const std::string& branch) {
  checkBranchName(branch);
  gitRun({"fetch", "--quiet", "--no-tags", "--", notOption(remote, "remote"),
          "+refs/heads/" + branch + ":refs/remotes/" + remote + "/" + branch});
}

std::optional<std::string> worktreeWithBranch(const std::string& branch) {
  const base::ProcessResult r = runGit("", {"worktree", "list", "--porcelain"});
  if (!r.ok()) throw gitFailure("git worktree list", r);
  return worktreeWithBranch(r.out, branch);
}

std::optional<std::string> worktreeWithBranch(std::string_view porcelain, std::string_view branch) {
  // Records of "worktree PATH", "HEAD ...", "branch refs/heads/NAME" (or "detached", "bare"),
  // parted by empty lines.
  std::optional<std::string_view> tree;
  for (const std::string_view line : lines(porcelain)) {
    if (line.starts_with("worktree ")) {
      tree = line.substr(9);
    } else if (tree && line.starts_with("branch refs/heads/") && line.substr(18) == branch) {
      return std::string(*tree);
    }
  }
  return std::nullopt;
}

}  // namespace vorl::repo
