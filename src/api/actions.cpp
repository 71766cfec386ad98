/*
 * Builds the method, path and JSON body of requests on a repository's tasks, workflows, secrets
 * and variables, and names the JSON members that fill the records decoded from the answers. The
 * builders send nothing and keep no state: Client::send later puts the base address before the
 * path and encodes the body, if there is one. In the decoding namespace, overloads chosen by
 * record type give each record its name and its members.
 */
#include "api/actions.h"

#include "api/path_segment.h"
#include "api/record_decoding.h"
#include "base/url.h"

namespace vorl::api {
namespace {

// Only `name` goes through segment; `kind` enters the path as it is, so it must stay a fixed word
// such as "secrets".
std::string actionsPath(const RepoRef& repo, std::string_view kind, std::string_view what, std::string_view name) {
  return repoPath(repo, "/actions/" + std::string(kind) + "/" + segment(what, name));
}

}  // namespace

// A page of 1 or less adds nothing: limit 20 with page 3 ends in "?limit=20&page=3", with page 1
// in "?limit=20".
Request listTasks(const RepoRef& repo, int64_t limit, int64_t page) {
  // The first page is asked for without a page number.
  const std::string pageQuery = page > 1 ? "&page=" + std::to_string(page) : "";
  return {"GET", repoPath(repo, "/actions/tasks?limit=" + std::to_string(limit) + pageQuery), std::nullopt};
}

Request dispatchWorkflow(const RepoRef& repo, std::string_view file, const std::string& ref,
                         const std::map<std::string, std::string>& inputs) {
  nlohmann::json body{{"ref", ref}};
  // Without inputs the member is left out altogether, rather than sent as an empty object.
  if (!inputs.empty()) body["inputs"] = inputs;
  return {"POST", actionsPath(repo, "workflows", "workflow", file) + "/dispatches", std::move(body)};
}

Request listSecrets(const RepoRef& repo) {
  // Asks for 50 entries and names no page, as listVariables does.
  return {"GET", repoPath(repo, "/actions/secrets?limit=50"), std::nullopt};
}

Request setSecret(const RepoRef& repo, std::string_view name, const std::string& value) {
  return {"PUT", actionsPath(repo, "secrets", "secret", name), nlohmann::json{{"data", value}}};
}

Request deleteSecret(const RepoRef& repo, std::string_view name) {
  return {"DELETE", actionsPath(repo, "secrets", "secret", name), std::nullopt};
}

Request listVariables(const RepoRef& repo) {
  return {"GET", repoPath(repo, "/actions/variables?limit=50"), std::nullopt};
}

Request getVariable(const RepoRef& repo, std::string_view name) {
  return {"GET", actionsPath(repo, "variables", "variable", name), std::nullopt};
}

Request createVariable(const RepoRef& repo, std::string_view name, const std::string& value) {
  // The text goes out as "value" here and in updateVariable, but describe reads it back from
  // "data"; setSecret sends its text as "data".
  return {"POST", actionsPath(repo, "variables", "variable", name), nlohmann::json{{"value", value}}};
}

Request updateVariable(const RepoRef& repo, std::string_view name, const std::string& value) {
  return {"PUT", actionsPath(repo, "variables", "variable", name), nlohmann::json{{"value", value}}};
}

Request deleteVariable(const RepoRef& repo, std::string_view name) {
  return {"DELETE", actionsPath(repo, "variables", "variable", name), std::nullopt};
}

namespace decoding {

std::string_view recordName(Tag<Task>) { return "ActionTask"; }
std::string_view recordName(Tag<TaskList>) { return "ActionTaskResponse"; }
std::string_view recordName(Tag<Secret>) { return "Secret"; }
std::string_view recordName(Tag<Variable>) { return "ActionVariable"; }

void describe(const Members& m, Task& r) {
  m("id", r.ID);
  m("run_number", r.RunNumber);
  m("name", r.Name);
  m("workflow_id", r.WorkflowID);
  m("status", r.Status);
  m("head_branch", r.HeadBranch);
  m("head_sha", r.HeadSHA);
  m("event", r.Event);
  m("display_title", r.DisplayTitle);
  m("url", r.URL);
  m("created_at", r.CreatedAt);
  m("updated_at", r.UpdatedAt);
}

void describe(const Members& m, TaskList& r) {
  m("workflow_runs", r.WorkflowRuns);
  m("total_count", r.TotalCount);
}

void describe(const Members& m, Secret& r) {
  m("name", r.Name);
  m("created_at", r.CreatedAt);
}

void describe(const Members& m, Variable& r) {
  m("name", r.Name);
  m("data", r.Data);
}

}  // namespace decoding

VORL_DECODABLE(Task)
VORL_DECODABLE(Secret)
VORL_DECODABLE(Variable)
VORL_DECODABLE_ALONE(TaskList)

}  // namespace vorl::api
