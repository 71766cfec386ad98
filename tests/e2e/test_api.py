"""`vorl api` against the forge double, and the global --jq filter of JSON output."""
import json

import pytest

from command_helpers import ALICE_TOKEN, json_body, sent


# ---- requests -------------------------------------------------------------------------------

@pytest.mark.parametrize("endpoint", ["repos/{owner}/{repo}/labels/1", "/repos/{owner}/{repo}/labels/1"])
def test_get_fills_the_repository_and_prints_the_answer_as_json_does(forge, vorl, repo, endpoint):
    result = vorl("api", endpoint, cwd=repo)
    assert (result.code, result.err) == (0, "")
    assert result.out == vorl("--json", "api", "repos/team/tool/labels/1", cwd=repo).out
    assert result.out.startswith('{\n  "id": 1,\n  "name": "bug",\n')
    assert sent(forge)[0] == ("GET", "/repos/team/tool/labels/1", b"")


def test_post_types_fields_and_reads_files(forge, vorl, repo, tmp_path):
    text = tmp_path / "body.md"
    text.write_text("From a file: ünïcödé <b>\n")
    result = vorl("api", "repos/{owner}/{repo}/issues", "-f", "title=42", "-F", "milestone=2",
                  "-F", "closed=true", "-F", f"body=@{text}", "-F", "ref=007", cwd=repo)
    assert result.code == 0, result.err
    assert sent(forge) == [("POST", "/repos/team/tool/issues",
                            '{"body":"From a file: ünïcödé \\u003cb\\u003e\\n","closed":true,"milestone":2,'
                            '"ref":"007","title":"42"}'.encode())]
    assert json.loads(result.out)["title"] == "42"


def test_field_from_standard_input_and_a_get_query(forge, vorl, repo):
    result = vorl("api", "-X", "patch", "repos/{owner}/{repo}/issues/2", "-F", "body=@-", input="piped\n", cwd=repo)
    assert result.code == 0, result.err
    result = vorl("api", "-X", "GET", "repos/{owner}/{repo}/issues", "-f", "state=closed", "-F", "limit=1",
                  cwd=repo)
    assert result.code == 0, result.err
    assert sent(forge) == [("PATCH", "/repos/team/tool/issues/2", json_body(body="piped\n")),
                           ("GET", "/repos/team/tool/issues?state=closed&limit=1", b"")]


def test_input_sends_the_body_as_given_and_headers_are_added(forge, vorl, repo):
    raw = b'{ "name": "triage",  "color": "#00aabb" }'
    result = vorl("api", "repos/{owner}/{repo}/labels", "--input", "-", "-H", "X-Request-Note: one, two",
                  input=raw.decode(), cwd=repo)
    assert result.code == 0, result.err
    assert sent(forge) == [("POST", "/repos/team/tool/labels", raw)]
    assert forge.requests[0].headers["X-Request-Note"] == "one, two"
    assert forge.requests[0].headers["Content-Type"] == "application/json"
    assert forge.requests[0].token == ALICE_TOKEN


def test_include_shows_the_status_and_headers_never_the_token(forge, vorl, repo):
    result = vorl("--debug", "api", "-i", "repos/{owner}/{repo}/labels/1", cwd=repo)
    assert result.code == 0
    head, _, body = result.out.partition("\n\n")
    lines = head.splitlines()
    assert lines[0] == "HTTP/1.1 200 OK"  # the protocol the transport used
    assert "Content-Type: application/json;charset=utf-8" in lines
    assert json.loads(body)["id"] == 1
    assert ALICE_TOKEN not in result.out + result.err
    assert "debug: GET https://forge.example/api/v1/repos/team/tool/labels/1" in result.err


def test_not_found_prints_the_body_and_fails(forge, vorl, repo):
    result = vorl("api", "repos/{owner}/{repo}/issues/999", cwd=repo)
    assert result.code == 1
    message = json.loads(result.out)["message"]
    assert result.err == f"Error: 404 Not Found: {message}\n"


@pytest.mark.parametrize("args,message", [
    (["-H", "Authorization: token other"], "refusing -H Authorization: vorl sends the token it finds for the host"),
    (["-H", "no colon"], 'invalid header "no colon": want "Name: value"'),
    (["-f", "=x"], 'invalid field "=x": want key=value'),
    (["-F", "body=@/nonexistent/file"], "open /nonexistent/file: No such file or directory"),
    (["--paginate", "-X", "POST"], "--paginate works with GET requests only"),
    (["https://other.example/api/v1/user"],
     "the endpoint is a path below /api/v1, not a URL: https://other.example/api/v1/user"),
])
def test_bad_input_sends_nothing(forge, vorl, repo, args, message):
    endpoint = [] if args[0].startswith("https") else ["repos/{owner}/{repo}/labels"]
    result = vorl("api", *endpoint, *args, cwd=repo)
    assert (result.code, result.out, result.err) == (1, "", f"Error: {message}\n")
    assert sent(forge) == []


# ---- pagination -----------------------------------------------------------------------------

@pytest.mark.parametrize("count,pages", [(5, 3), (4, 2), (6, 3)])
def test_paginate_merges_pages_until_short_or_total(forge, vorl, repo, count, pages):
    store = forge.store()
    store.repo("team/tool").issues.clear()
    for i in range(count):
        store.add_issue("team/tool", f"Issue {i + 1}")
    result = vorl("api", "--paginate", "repos/{owner}/{repo}/issues?limit=2&state=all", cwd=repo)
    assert result.code == 0, result.err
    assert [i["title"] for i in json.loads(result.out)] == [f"Issue {i}" for i in range(count, 0, -1)]
    assert [q for _, q, _ in sent(forge)] == [
        f"/repos/team/tool/issues?limit=2&state=all&page={p}" for p in range(1, pages + 1)]


@pytest.mark.parametrize("fault", [dict(kind="error", status=500), dict(kind="bad_json", status=200)])
def test_paginate_a_later_page_failing_cuts_the_array_short_and_fails(forge, vorl, repo, fault):
    # Pages are written as they arrive: what came before stays, the failure is the last word.
    store = forge.store()
    store.repo("team/tool").issues.clear()
    for i in range(5):
        store.add_issue("team/tool", f"Issue {i + 1}")
    forge.fault(path="/repos/team/tool/issues", query={"page": "2"}, **fault)
    result = vorl("api", "--paginate", "repos/{owner}/{repo}/issues?limit=2&state=all", cwd=repo)
    assert result.code == 1
    assert result.out.startswith("[\n  {") and '"title": "Issue 4"' in result.out
    assert '"title": "Issue 3"' not in result.out and not result.out.rstrip().endswith("]")
    assert len(result.err.splitlines()) == 1 and result.err.startswith("Error: ")


# ---- host and token -------------------------------------------------------------------------

def test_outside_a_repository(forge, vorl, outside, registered):
    result = vorl("api", "repos/{owner}/{repo}/labels", cwd=outside)
    assert result.code == 1
    assert result.err.startswith("Error: detecting repo: ")
    assert sent(forge) == []
    result = vorl("api", "user", cwd=outside)
    assert (result.code, json.loads(result.out)["login"]) == (0, "alice")
    assert sent(forge) == [("GET", "/user", b"")]


def test_instance_flag(forge, vorl, outside, registered):
    result = vorl("api", "--instance", "work", "/repos/team/tool", cwd=outside)
    assert (result.code, json.loads(result.out)["full_name"]) == (0, "team/tool")
    assert forge.requests[0].host == "forge.example"


# ---- --jq -----------------------------------------------------------------------------------

@pytest.mark.parametrize("args,want", [
    (["--json", "issue", "list", "--jq", ".[].title"],
     "Support Unicode names \u2014 \u00fcn\u00efc\u00f6d\u00e9\nAdd a --verbose flag\n"
     "Crash when config file is empty\n"),
    (["api", "repos/{owner}/{repo}/labels/4", "--jq", "{name, id}"], '{"name":"Good First Issue","id":4}\n'),
    (["api", "repos/{owner}/{repo}/labels/4", "--jq", ".id, .name, [.color]"], '4\nGood First Issue\n["7057ff"]\n'),
    (["api", "repos/{owner}/{repo}/issues/999", "--jq", ".message | length > 0"], "true\n"),
])
def test_jq_filters_json_output(forge, vorl, repo, args, want):
    result = vorl(*args, cwd=repo)
    assert result.out == want
    assert result.code == (1 if "999" in args[1] else 0)


def test_jq_compile_error_is_one_line(forge, vorl, repo):
    result = vorl("--json", "issue", "list", "--jq", ".[] |", cwd=repo)
    assert (result.code, result.out) == (1, "")
    assert result.err.startswith("Error: invalid --jq expression: syntax error"), result.err
    assert result.err.count("\n") == 1


@pytest.mark.parametrize("args,err", [
    (["--json", "issue", "list", "--jq", ".[0].title.x"], 'Error: --jq: Cannot index string with string "x"\n'),
    (["--json", "issue", "list", "--jq", ".[0] | error"], None),
    (["issue", "list", "--jq", ".[]"], "Error: --jq filters JSON output: add --json (or use it with `vorl api`)\n"),
])
def test_jq_failures_print_nothing(forge, vorl, repo, args, err):
    result = vorl(*args, cwd=repo)
    assert (result.code, result.out) == (1, "")
    if err is not None:
        assert result.err == err
    else:
        assert result.err.startswith("Error: --jq: {"), result.err
