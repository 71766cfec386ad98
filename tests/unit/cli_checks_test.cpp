#include "cli/checks/checks.h"

#include <gtest/gtest.h>

namespace vorl::cli {
namespace {

std::vector<api::CommitStatus> withStates(std::initializer_list<const char*> states) {
  std::vector<api::CommitStatus> out;
  for (const char* s : states) out.push_back({0, s, "ctx", "", "", std::nullopt});
  return out;
}

TEST(Checks, CountsSummaryAndExitStatus) {
  const struct {
    std::vector<api::CommitStatus> statuses;
    std::string summary;
    int status;
  } cases[] = {
      {withStates({"success", "success"}), "2 successful, 0 failing, 0 pending", 0},
      {withStates({"success", "failure", "pending"}), "1 successful, 1 failing, 1 pending", 1},
      {withStates({"error", "success"}), "1 successful, 1 failing, 0 pending", 1},
      {withStates({"pending", "success"}), "1 successful, 0 failing, 1 pending", 8},
      {withStates({"success", "warning"}), "1 successful, 0 failing, 0 pending, 1 with warnings", 0},
      {withStates({"warning", "pending"}), "0 successful, 0 failing, 1 pending, 1 with warnings", 8},
      // a state this program does not know has not been seen to finish
      {withStates({"success", "queued"}), "1 successful, 0 failing, 1 pending", 8},
      {{}, "0 successful, 0 failing, 0 pending", 0},
  };
  for (const auto& c : cases) {
    const auto counts = countChecks(c.statuses);
    EXPECT_EQ(checksSummary(counts), c.summary);
    EXPECT_EQ(checksExitStatus(counts), c.status) << c.summary;
  }
}

TEST(Checks, Symbols) {
  const std::pair<const char*, const char*> checks[] = {
      {"success", "✓"}, {"failure", "✗"}, {"error", "✗"}, {"pending", "•"}, {"warning", "-"}, {"", "?"}};
  for (const auto& [state, symbol] : checks) EXPECT_EQ(checkSymbol(state), symbol) << state;
  const std::pair<const char*, const char*> tasks[] = {
      {"success", "✓"},   {"failure", "✗"}, {"running", "•"}, {"waiting", "•"}, {"blocked", "•"},
      {"cancelled", "-"}, {"skipped", "-"}, {"unknown", "?"}, {"new-state", "?"}};
  for (const auto& [status, symbol] : tasks) EXPECT_EQ(taskSymbol(status), symbol) << status;
}

TEST(Checks, ActionsNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"DEPLOY_KEY", ""},
      {"deploy_key2", ""},
      {"_X", ""},
      {"CI_MODE", ""},  // the server's own rule for variables, left to it
      {"", "a name is required"},
      {"1KEY", R"(invalid name "1KEY": it starts with a digit)"},
      {"A-B", R"(invalid name "A-B": use letters, digits and underscores only)"},
      {"KEY=1", R"(invalid name "KEY=1": use letters, digits and underscores only)"},
      {"ÄRGER", R"(invalid name "ÄRGER": use letters, digits and underscores only)"},
      {"gitea_token", R"(invalid name "gitea_token": the prefix GITEA_ is kept for the runner's own)"},
      {"GITHUB_X", R"(invalid name "GITHUB_X": the prefix GITHUB_ is kept for the runner's own)"},
      {"Forgejo_X", R"(invalid name "Forgejo_X": the prefix FORGEJO_ is kept for the runner's own)"},
  };
  for (const auto& [name, problem] : cases) EXPECT_EQ(actionsNameProblem(name), problem) << name;
}

}  // namespace
}  // namespace vorl::cli
