"""The repository's Actions: `vorl run list`, `vorl workflow run`, `vorl secret …` and
`vorl variable …`."""
import json
import os
from datetime import datetime, timedelta, timezone

import pytest

from command_helpers import json_body, sent
from forge.harness import git
from forge.store import format_time
from terminal import run_on_terminal

TASKS = "/repos/team/tool/actions/tasks"
SECRETS = "/repos/team/tool/actions/secrets"
VARIABLES = "/repos/team/tool/actions/variables"
SECRET = "correct horse battery staple"


def outcome(result):
    return result.code, result.out, result.err


def ago(**delta):
    return format_time(datetime.now(timezone.utc) - timedelta(**delta))


# ---- run list -------------------------------------------------------------------------------

class TestRunList:
    def test_rows_in_the_servers_order(self, forge, vorl, repo, tool):
        store = forge.store()
        store.add_task(tool, "build", run_number=61, status="success", workflow_id="ci.yml",
                       display_title="Add more usage examples", created_at=ago(days=3))
        store.add_task(tool, "test", run_number=62, status="failure", workflow_id="ci.yml",
                       display_title="Retry on errors", head_branch="#4", event="pull_request",
                       created_at=ago(hours=2))
        store.add_task(tool, "lint", run_number=62, status="running", workflow_id="ci.yml",
                       display_title="Retry on errors", head_branch="#4", event="pull_request",
                       created_at=ago(hours=2))
        store.add_task(tool, "deploy", run_number=63, status="cancelled",
                       workflow_id="deploy.yml", display_title="\x1b[2Jdeploy",
                       event="workflow_dispatch", created_at=ago(seconds=10))
        result = vorl("run", "list", cwd=repo)
        assert outcome(result) == (0,
            "#63  -  deploy.yml  deploy  main  workflow_dispatch  ^[[2Jdeploy              just now\n"
            "#62  •  ci.yml      lint    #4    pull_request       Retry on errors          2 hours ago\n"
            "#62  ✗  ci.yml      test    #4    pull_request       Retry on errors          2 hours ago\n"
            "#61  ✓  ci.yml      build   main  push               Add more usage examples  3 days ago\n",
            "")
        assert sent(forge) == [("GET", TASKS + "?limit=20", b"")]

    def test_limit_empty_notice_and_json(self, forge, vorl, repo, tool):
        assert outcome(vorl("run", "list", "--limit", "5", cwd=repo)) == (
            0, "", "No workflow runs in team/tool.\n")
        forge.store().add_task(tool, "build", status="waiting")
        result = vorl("--json", "run", "list", cwd=repo)
        assert result.code == 0
        assert [(t["name"], t["status"]) for t in json.loads(result.out)["workflow_runs"]] == [
            ("build", "waiting")]
        assert [p for _, p, _ in sent(forge)] == [TASKS + "?limit=5", TASKS + "?limit=20"]

    @pytest.mark.parametrize("limit", ["0", "-1", "x"])
    def test_bad_limit_sends_nothing(self, forge, vorl, repo, limit):
        result = vorl("run", "list", "--limit", limit, cwd=repo)
        assert result.code == 1 and result.err.startswith("Error: ")
        assert sent(forge) == []


# ---- workflow run ---------------------------------------------------------------------------

DISPATCH = "/repos/team/tool/actions/workflows/deploy.yml/dispatches"


@pytest.fixture
def deploy(forge, tool):
    return forge.store().add_workflow(
        tool, "deploy.yml", inputs={"env": {"required": True, "description": "Target"},
                                    "note": {"default": ""}}, branch="release")


class TestWorkflowRun:
    def test_inputs_and_the_current_branch_as_ref(self, forge, vorl, repo, env, tool, deploy):
        git(env, repo, "checkout", "-q", "-b", "release")
        result = vorl("workflow", "run", "deploy.yml", "-f", "env=prod", "-f", "note=a=b c",
                      cwd=repo)
        assert outcome(result) == (0, "Started workflow deploy.yml on release\n", "")
        assert sent(forge) == [("POST", DISPATCH, json_body(
            inputs={"env": "prod", "note": "a=b c"}, ref="release"))]
        assert tool.dispatches == [("deploy.yml", "release", {"env": "prod", "note": "a=b c"})]

    def test_ref_flag_wins(self, forge, vorl, repo, tool, deploy):
        result = vorl("workflow", "run", "deploy.yml", "--ref", "release", "-f", "env=x", cwd=repo)
        assert outcome(result) == (0, "Started workflow deploy.yml on release\n", "")
        assert sent(forge) == [("POST", DISPATCH, json_body(inputs={"env": "x"}, ref="release"))]

    @pytest.mark.parametrize("args,err", [
        (["deploy.yml", "--ref", "release"],
         "Error: workflow deploy.yml on release: 400 Bad Request: input required for 'Target'\n"),
        (["deploy.yml", "--ref", "nope", "-f", "env=x"],
         "Error: workflow deploy.yml on nope: 500 Internal Server Error: the server gave no reason "
         "(does the workflow file exist on that ref?)\n"),
        (["gone.yml", "--ref", "release"],
         "Error: workflow gone.yml on release: 500 Internal Server Error: the server gave no reason "
         "(does the workflow file exist on that ref?)\n"),
    ])
    def test_the_servers_refusals_name_workflow_and_ref(self, forge, vorl, repo, tool, deploy,
                                                        args, err):
        result = vorl("workflow", "run", *args, cwd=repo)
        assert outcome(result) == (1, "", err)
        assert tool.dispatches == []

    @pytest.mark.parametrize("args,err", [
        (["deploy.yml", "--ref", "release", "-f", "env"],
         'Error: invalid input "env": use key=value\n'),
        (["deploy.yml", "--ref", "release", "-f", "=x"],
         'Error: invalid input "=x": use key=value\n'),
        (["deploy.yml", "--ref", ""], "Error: --ref must not be empty\n"),
    ])
    def test_bad_arguments_send_nothing(self, forge, vorl, repo, deploy, args, err):
        result = vorl("workflow", "run", *args, cwd=repo)
        assert outcome(result) == (1, "", err)
        assert sent(forge) == []

    def test_a_detached_head_needs_a_ref(self, forge, vorl, repo, env, deploy):
        git(env, repo, "checkout", "-q", "--detach")
        result = vorl("workflow", "run", "deploy.yml", cwd=repo)
        assert outcome(result) == (1, "", "Error: not on a branch: name the ref with --ref\n")
        assert sent(forge) == []


# ---- secrets --------------------------------------------------------------------------------

class TestSecret:
    @pytest.mark.parametrize("piped,value", [
        (SECRET + "\n", SECRET),
        ("line one\nline two\n\n", "line one\nline two\n"),
        (SECRET, SECRET),
    ])
    def test_set_reads_the_value_from_a_pipe(self, forge, vorl, repo, tool, env, piped, value):
        result = vorl("--debug", "secret", "set", "deploy_key", cwd=repo, input=piped)
        assert (result.code, result.out) == (0, "Created secret DEPLOY_KEY\n")
        assert tool.secrets["DEPLOY_KEY"][0] == value
        assert [(r.method, r.api_path, r.json) for r in forge.requests] == [
            ("PUT", SECRETS + "/deploy_key", {"data": value})]
        assert "line" not in result.err and SECRET not in result.err
        assert "debug: PUT https://forge.example/api/v1" + SECRETS + "/deploy_key" in result.err
        assert os.listdir(env["TMPDIR"]) == []
        again = vorl("secret", "set", "DEPLOY_KEY", cwd=repo, input="new\n")
        assert outcome(again) == (0, "Updated secret DEPLOY_KEY\n", "")

    def test_set_on_a_terminal_asks_without_echo(self, forge, env, repo, tool):
        run = run_on_terminal(env, ["--debug", "secret", "set", "deploy_key"], repo,
                              typed=SECRET + "\n", after="Value of secret DEPLOY_KEY: ")
        assert run.code == 0, run.err
        assert SECRET.encode() not in run.shown and SECRET not in run.err
        assert run.out == "Value of secret DEPLOY_KEY: \nCreated secret DEPLOY_KEY\n"
        assert tool.secrets["DEPLOY_KEY"][0] == SECRET
        assert os.listdir(env["TMPDIR"]) == []

    @pytest.mark.parametrize("args,piped,err", [
        (["secret", "set", "KEY"], "\n", "Error: the secret value is empty\n"),
        (["secret", "set", "KEY"], "", "Error: the secret value is empty\n"),
        (["secret", "set", "1KEY"], "v", 'Error: invalid name "1KEY": it starts with a digit\n'),
        (["secret", "set", "GITEA_X"], "v",
         'Error: invalid name "GITEA_X": the prefix GITEA_ is kept for the runner\'s own\n'),
        (["secret", "delete", "-y", "a-b"], None,
         'Error: invalid name "a-b": use letters, digits and underscores only\n'),
        (["variable", "set", "FORGEJO_URL", "x"], None,
         'Error: invalid name "FORGEJO_URL": the prefix FORGEJO_ is kept for the runner\'s own\n'),
        (["variable", "get", "x y"], None,
         'Error: invalid name "x y": use letters, digits and underscores only\n'),
    ])
    def test_bad_names_and_empty_values_send_nothing(self, forge, vorl, repo, args, piped, err):
        result = vorl(*args, cwd=repo, input=piped)
        assert outcome(result) == (1, "", err)
        assert sent(forge) == []

    def test_a_value_in_argv_is_refused(self, forge, vorl, repo):
        result = vorl("secret", "set", "KEY", SECRET, cwd=repo)
        assert result.code == 1 and SECRET not in result.out + result.err
        assert sent(forge) == []

    def test_list_and_delete(self, forge, vorl, repo, tool):
        assert outcome(vorl("secret", "list", cwd=repo)) == (0, "", "No secrets in team/tool.\n")
        forge.store().set_secret(tool, "DEPLOY_KEY", SECRET, created_at="2024-03-01T10:15:00+01:00")
        forge.store().set_secret(tool, "API_TOKEN", SECRET, created_at="2024-03-02T08:00:00Z")
        listed = vorl("secret", "list", cwd=repo)
        assert outcome(listed) == (0, "API_TOKEN   2024-03-02 08:00\n"
                                      "DEPLOY_KEY  2024-03-01 10:15\n", "")
        assert SECRET not in vorl("--json", "secret", "list", cwd=repo).out
        asked = vorl("secret", "delete", "api_token", cwd=repo, input="n\n")
        assert outcome(asked) == (0, "", "Delete secret API_TOKEN of team/tool? [y/N] Aborted.\n")
        gone = vorl("secret", "delete", "api_token", cwd=repo, input="y\n")
        assert outcome(gone) == (0, "Deleted secret API_TOKEN\n",
                                 "Delete secret API_TOKEN of team/tool? [y/N] ")
        assert list(tool.secrets) == ["DEPLOY_KEY"]
        missing = vorl("secret", "delete", "-y", "api_token", cwd=repo)
        assert outcome(missing) == (1, "", "Error: secret API_TOKEN not found in team/tool\n")

    def test_carols_refusal_is_one_line(self, forge, vorl, git_repo, env, tool):
        path = git_repo()
        git(env, path, "config", "vorl.token", "carol-token-5555555555")
        result = vorl("secret", "set", "KEY", cwd=path, input="v")
        assert result.code == 1 and result.err.count("\n") == 1
        assert result.err.startswith("Error: 403 Forbidden: ")
        assert tool.secrets == {}


# ---- variables ------------------------------------------------------------------------------

class TestVariable:
    def test_set_creates_then_updates(self, forge, vorl, repo, tool):
        made = vorl("variable", "set", "region", "eu-west", cwd=repo)
        assert outcome(made) == (0, "Created variable REGION\n", "")
        changed = vorl("variable", "set", "region", "us-east", cwd=repo)
        assert outcome(changed) == (0, "Updated variable REGION\n", "")
        assert sent(forge) == [("POST", VARIABLES + "/region", json_body(value="eu-west")),
                               ("POST", VARIABLES + "/region", json_body(value="us-east")),
                               ("PUT", VARIABLES + "/region", json_body(value="us-east"))]
        assert tool.variables == {"REGION": "us-east"}

    def test_list_get_and_delete(self, forge, vorl, repo, tool):
        assert outcome(vorl("variable", "list", cwd=repo)) == (
            0, "", "No variables in team/tool.\n")
        forge.store().set_variable(tool, "REGION", "eu-west")
        forge.store().set_variable(tool, "MODE", "fast\x1b[2J")
        assert outcome(vorl("variable", "list", cwd=repo)) == (0, "MODE    fast^[[2J\nREGION  eu-west\n", "")
        assert outcome(vorl("variable", "get", "region", cwd=repo)) == (0, "eu-west\n", "")
        assert vorl("variable", "get", "MODE", cwd=repo).out == "fast^[[2J\n"
        assert outcome(vorl("variable", "delete", "-y", "region", cwd=repo)) == (
            0, "Deleted variable REGION\n", "")
        assert outcome(vorl("variable", "get", "region", cwd=repo)) == (
            1, "", "Error: variable REGION not found in team/tool\n")

    def test_list_reads_every_value(self, forge, vorl, repo, tool):
        store = forge.store()
        store.set_variable(tool, "LONG", "x" * 70)
        store.set_variable(tool, "LINES", "first\nsecond")
        store.set_variable(tool, "WIDE", "\u6f22" * 40)
        result = vorl("variable", "list", cwd=repo)
        assert outcome(result) == (0, "LINES  first\u2026\n"
                                      "LONG   " + "x" * 59 + "\u2026\n"
                                      "WIDE   " + "\u6f22" * 29 + "\u2026\n", "")
        listing, *reads = sent(forge)  # the list first, then every variable at once
        assert listing == ("GET", VARIABLES + "?limit=50", b"")
        assert sorted(reads) == [("GET", f"{VARIABLES}/{name}", b"") for name in ("LINES", "LONG", "WIDE")]
        records = json.loads(vorl("variable", "list", "--json", cwd=repo).out)
        assert [(r["name"], r["data"]) for r in records] == [
            ("LINES", "first\nsecond"), ("LONG", "x" * 70), ("WIDE", "\u6f22" * 40)]

    def test_the_servers_own_name_rule_is_one_error_line(self, forge, vorl, repo, tool):
        result = vorl("variable", "set", "CI_MODE", "1", cwd=repo)
        assert outcome(result) == (1, "", "Error: 400 Bad Request: env name cannot be ci\n")
        assert tool.variables == {}
