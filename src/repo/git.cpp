#include "repo/git.h"

#include "base/utf8.h"

namespace vorl::repo {

base::ProcessResult runGit(const std::string& dir, const std::vector<std::string>& args,
                           const std::optional<std::string>& input, const std::vector<std::string>& extraEnv) {
  base::ProcessSpec spec;
  spec.argv.reserve(args.size() + 1);
  spec.argv.emplace_back("git");
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  spec.dir = dir;
  spec.input = input;
  spec.extraEnv = extraEnv;
  return base::runProcess(spec);
}

std::string gitOutput(const std::string& dir, const std::vector<std::string>& args) {
  const base::ProcessResult r = runGit(dir, args);
  return r.ok() ? base::trimSpace(r.out) : std::string();
}

}  // namespace vorl::repo
