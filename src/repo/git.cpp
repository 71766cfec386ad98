#include "repo/git.h"

#include "base/utf8.h"

namespace vorl::repo {

base::ProcessResult runGit(const std::string& dir, const std::vector<std::string>& args,
                           const std::optional<std::string>& input, const std::vector<std::string>& extraEnv) {
  base::ProcessSpec child;
  child.argv.reserve(args.size() + 1);
  child.argv.emplace_back("git");
  child.argv.insert(child.argv.end(), args.begin(), args.end());
  child.dir = dir;
  child.input = input;
  child.extraEnv = extraEnv;
  return base::runProcess(child);
}

std::string gitOutput(const std::string& dir, const std::vector<std::string>& args) {
  const base::ProcessResult r = runGit(dir, args);
  return r.ok() ? base::trimSpace(r.out) : std::string();
}

}  // namespace vorl::repo
