#pragma once
// A scratch directory for tests that run real git: it holds the global git configuration, stops
// git's repository search at its top and serves as the temporary directory, so a test sees only
// what it made, whatever the user's own setup. The environment is restored when it goes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/process.h"

namespace vorl::testing {

class GitSandbox {
 public:
  GitSandbox() {
    char pattern[] = "/tmp/vorl-git-test-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    std::filesystem::create_directory(tmp());
    std::ofstream(globalConfig())
        << "[user]\n\tname = Test\n\temail = test@example.invalid\n[advice]\n\tdetachedHead = false\n";
    set("GIT_CONFIG_GLOBAL", globalConfig());
    set("GIT_CONFIG_NOSYSTEM", "1");
    set("GIT_CEILING_DIRECTORIES", root_);
    set("TMPDIR", tmp());
  }
  ~GitSandbox() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    std::filesystem::remove_all(root_);
  }
  GitSandbox(const GitSandbox&) = delete;
  GitSandbox& operator=(const GitSandbox&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path globalConfig() const { return root_ / "gitconfig"; }
  /// $TMPDIR while the sandbox lives.
  std::filesystem::path tmp() const { return root_ / "tmp"; }

  /// Runs git in `dir`; the test fails when it does.
  static void git(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    base::ProcessSpec child;
    child.argv = {"git"};
    child.argv.insert(child.argv.end(), args.begin(), args.end());
    child.dir = dir;
    const base::ProcessResult r = base::runProcess(child);
    ASSERT_TRUE(r.ok()) << "git failed: " << r.err;
  }

 private:
  void set(const std::string& name, const std::string& value) {
    const char* old = ::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }

  std::filesystem::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace vorl::testing
