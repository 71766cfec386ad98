"""Handlers for Actions: the task list, workflow dispatches, secrets and variables."""

import re

from . import render
from .context import Ops, Reply, fail, paginate

_NAME = re.compile(r"^[A-Z_][A-Z0-9_]*$", re.IGNORECASE)
WORKFLOW_FOLDERS = (".forgejo/workflows", ".gitea/workflows")


def _checked_name(name, variable=False):
    """The name in upper case, as the server stores it, or its 400."""
    upper = name.upper()
    if not _NAME.match(name) or upper.startswith(("GITEA_", "GITHUB_")):
        fail(400, "invalid secret name")
    if variable and upper.startswith("CI"):
        fail(400, "env name cannot be ci")
    return upper


class ActionOps(Ops):
    """Task, dispatch, secret and variable operations."""

    def op_ListActionTasks(self, ctx):
        repo = ctx.repo()
        newest_first = sorted(repo.tasks, key=lambda t: t.id, reverse=True)
        page, total = paginate(ctx, newest_first)
        return self.ok({"workflow_runs": [render.task(ctx.store, repo, t) for t in page],
                        "total_count": total})

    def op_DispatchWorkflow(self, ctx):
        repo = ctx.writable_repo()
        file = ctx.params["workflowname"]
        ref = ctx.member("ref") or ""
        if not ref:
            fail(400, "ref is empty")
        branch = ref[len("refs/heads/"):] if ref.startswith("refs/heads/") else ref
        files = repo.branches.get(branch)
        workflow = repo.workflows.get(file)
        # The server hides the message of a workflow or ref that does not exist.
        if files is None or workflow is None or not any(
                f"{d}/{file}" in files for d in WORKFLOW_FOLDERS):
            fail(500, "")
        given = {k: str(v) for k, v in (ctx.member("inputs") or {}).items()}
        inputs = {}
        for key, spec in workflow.inputs.items():
            value = given.get(key, spec.get("default"))
            if value is None and spec.get("required"):
                fail(400, f"input required for '{spec.get('description') or key}'")
            if value is not None:
                inputs[key] = value
        repo.dispatches.append((file, ref, inputs))
        run_number = max([t.run_number for t in repo.tasks] + [0]) + 1
        jobs = [ctx.store.add_task(repo, job, run_number, "waiting", file, branch,
                                   "workflow_dispatch", file) for job in workflow.jobs]
        if ctx.member("return_run_info"):
            return self.ok({"id": run_number, "run_number": run_number,
                            "jobs": [t.id for t in jobs]}, 201)
        return Reply(204)

    # -- secrets ----------------------------------------------------------

    def op_repoListActionsSecrets(self, ctx):
        repo = ctx.writable_repo()
        page, total = paginate(ctx, sorted(repo.secrets.items()))
        return self.ok([{"name": name, "created_at": created} for name, (_, created) in page],
                       total=total)

    def op_updateRepoSecret(self, ctx):
        repo = ctx.writable_repo()
        name = _checked_name(ctx.params["secretname"])
        value = ctx.member("data")
        if not value:
            fail(422, "[Data]: Required")
        existed = name in repo.secrets
        created = repo.secrets[name][1] if existed else ctx.store.now()
        repo.secrets[name] = (value, created)
        return Reply(204 if existed else 201)

    def op_deleteRepoSecret(self, ctx):
        repo = ctx.writable_repo()
        name = _checked_name(ctx.params["secretname"])
        if repo.secrets.pop(name, None) is None:
            fail(404, "secret not found")
        return Reply(204)

    # -- variables --------------------------------------------------------

    def _variable(self, repo, name, value=""):
        return {"owner_id": 0, "repo_id": repo.id, "name": name, "data": value}

    def op_getRepoVariablesList(self, ctx):
        repo = ctx.writable_repo()
        page, total = paginate(ctx, sorted(repo.variables))
        # The list carries no values: only a single variable's answer does.
        return self.ok([self._variable(repo, name) for name in page], total=total)

    def op_getRepoVariable(self, ctx):
        repo = ctx.writable_repo()
        name = _checked_name(ctx.params["variablename"], variable=True)
        if name not in repo.variables:
            fail(404, "variable not found")
        return self.ok(self._variable(repo, name, repo.variables[name]))

    def _value(self, ctx):
        value = ctx.member("value")
        if not value:
            fail(422, "[Value]: Required")
        return value.replace("\r\n", "\n")

    def op_createRepoVariable(self, ctx):
        repo = ctx.writable_repo()
        name = _checked_name(ctx.params["variablename"], variable=True)
        value = self._value(ctx)
        if name in repo.variables:
            fail(409, f"variable name {name} already exists")
        repo.variables[name] = value
        return Reply(204)

    def op_updateRepoVariable(self, ctx):
        repo = ctx.writable_repo()
        name = _checked_name(ctx.params["variablename"], variable=True)
        value = self._value(ctx)
        if name not in repo.variables:
            fail(404, "variable not found")
        new_name = _checked_name(ctx.member("name") or name, variable=True)
        del repo.variables[name]
        repo.variables[new_name] = value
        return Reply(204)

    def op_deleteRepoVariable(self, ctx):
        repo = ctx.writable_repo()
        name = _checked_name(ctx.params["variablename"], variable=True)
        if repo.variables.pop(name, None) is None:
            fail(404, "variable not found")
        return Reply(204)
