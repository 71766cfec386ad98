#pragma once
// The repository's Actions: the task list, workflow dispatches, secrets and variables. Names
// and file names arrive as typed and are escaped as path segments.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "api/repo_ref.h"
#include "base/timefmt.h"

namespace vorl::api {

/// One job of a workflow run: a run with several jobs lists several tasks with one RunNumber.
struct Task {
  int64_t ID = 0;
  int64_t RunNumber = 0;
  std::string Name;        ///< the job's name
  std::string WorkflowID;  ///< the workflow's file name
  std::string Status;      ///< success, failure, cancelled, skipped, running, waiting, blocked, unknown
  std::string HeadBranch;  ///< "#N" for a pull request's run
  std::string HeadSHA;
  std::string Event;
  std::string DisplayTitle;
  std::string URL;
  std::optional<base::Timestamp> CreatedAt;
  std::optional<base::Timestamp> UpdatedAt;
  bool operator==(const Task&) const = default;
};

/// The task list's envelope (named after runs though it holds tasks).
struct TaskList {
  std::vector<Task> WorkflowRuns;
  int64_t TotalCount = 0;
  bool operator==(const TaskList&) const = default;
};

/// A secret as listed: its name and creation, never its value.
struct Secret {
  std::string Name;
  std::optional<base::Timestamp> CreatedAt;
  bool operator==(const Secret&) const = default;
};

/// A variable; Data is empty in the list, which carries no values.
struct Variable {
  std::string Name;
  std::string Data;
  bool operator==(const Variable&) const = default;
};

/// GET the newest `limit` tasks.
Request listTasks(const RepoRef& repo, int64_t limit);
/// POST a dispatch of workflow `file` on `ref` with `inputs`.
Request dispatchWorkflow(const RepoRef& repo, std::string_view file, const std::string& ref,
                         const std::map<std::string, std::string>& inputs);

/// GET the repository's secrets.
Request listSecrets(const RepoRef& repo);
/// PUT secret `name` (created or replaced) with `value`.
Request setSecret(const RepoRef& repo, std::string_view name, const std::string& value);
/// DELETE secret `name`.
Request deleteSecret(const RepoRef& repo, std::string_view name);

/// GET the repository's variables (names only).
Request listVariables(const RepoRef& repo);
/// GET variable `name` with its value.
Request getVariable(const RepoRef& repo, std::string_view name);
/// POST a new variable `name`; the server answers 409 when it exists.
Request createVariable(const RepoRef& repo, std::string_view name, const std::string& value);
/// PUT a new value into existing variable `name`.
Request updateVariable(const RepoRef& repo, std::string_view name, const std::string& value);
/// DELETE variable `name`.
Request deleteVariable(const RepoRef& repo, std::string_view name);

}  // namespace vorl::api
