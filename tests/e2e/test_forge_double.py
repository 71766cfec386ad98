"""Checks of the forge double itself, with curl as the client: TLS through the proxy and on
the direct port, keep-alive and connection counting, gzip, validation against the API
description, fault injection and the stateful behaviour the vorl suites rely on."""

import gzip
import json
import os
import subprocess
import time

import pytest

from forge.harness import git
from forge.swagger import Swagger

pytest_plugins = ["pytester"]
E2E_DIR = os.path.dirname(os.path.abspath(__file__))

ALICE = "alice-token-0123456789"
BOB = "bob-token-9876543210"
CAROL = "carol-token-5555555555"
HOST = "forge.example"


class Reply:
    def __init__(self, code, status, headers, body):
        self.code, self.status, self.headers, self.body = code, status, headers, body

    def json(self):
        return json.loads(self.body)

    def header(self, name):
        for k, v in self.headers:
            if k.lower() == name.lower():
                return v
        return None


@pytest.fixture
def curl(forge, tmp_path):
    """curl(method, path_or_url, token=ALICE, body=None, host=HOST, direct=False, extra=())."""
    counter = iter(range(1, 10000))

    def run(method, path, token=ALICE, body=None, host=HOST, direct=False, extra=(), urls=()):
        n = next(counter)
        out, hdr = tmp_path / f"body{n}", tmp_path / f"head{n}"
        if path.startswith("https://"):
            url = path
        elif direct:
            url = f"https://127.0.0.1:{forge.direct_port}/api/v1{path}"
        else:
            url = f"https://{host}/api/v1{path}"
        args = ["curl", "-q", "-sS", "--cacert", forge.ca_file, "-o", str(out), "-D", str(hdr),
                "-w", "%{http_code}"]
        if not direct:
            args += ["--proxy", forge.proxy_url]
        if method == "HEAD":
            args.append("-I")
        else:
            args += ["-X", method]
        if token:
            args += ["-H", f"Authorization: token {token}"]
        if body is not None:
            data = body if isinstance(body, (str, bytes)) else json.dumps(body)
            args += ["-H", "Content-Type: application/json", "--data-binary", data]
        args += list(extra) + [url] + list(urls)
        env = {"PATH": os.environ["PATH"], "HOME": str(tmp_path)}
        done = subprocess.run(args, capture_output=True, env=env, timeout=60)
        status = int(done.stdout[-3:] or 0) if done.returncode == 0 else 0
        headers = []
        if hdr.exists():
            for line in hdr.read_text("latin-1").splitlines():
                if ":" in line:
                    k, v = line.split(":", 1)
                    headers.append((k.strip(), v.strip()))
        return Reply(done.returncode, status, headers, out.read_bytes() if out.exists() else b"")
    return run


@pytest.fixture(scope="module")
def swagger():
    return Swagger()


def take_violations(forge):
    """Violations so far, cleared so that the fixture does not fail the test for them."""
    return forge.server.log.take_violations()


# -- transport ------------------------------------------------------------------------------


def test_proxy_terminates_tls_for_the_requested_host_and_logs_the_request(forge, curl):
    r = curl("GET", "/version", extra=["-H", "X-Probe: yes"])
    assert (r.code, r.status) == (0, 200)
    assert r.json() == {"version": "11.0.1+gitea-1.22.0"}
    [req] = forge.requests
    assert (req.method, req.host, req.path, req.api_path) == ("GET", HOST, "/api/v1/version",
                                                              "/version")
    assert req.headers["x-probe"] == "yes" and req.headers.get("AUTHORIZATION") == f"token {ALICE}"
    assert req.status == 200 and req.connection is not None


def test_direct_port_serves_127_0_0_1_with_an_ip_certificate(forge, curl):
    r = curl("GET", "/repos/team/tool/labels?limit=50", direct=True)
    assert r.code == 0, "curl must accept the IP subjectAltName"
    assert [x["name"] for x in r.json()] == ["bug", "docs", "enhancement", "Good First Issue"]
    [req] = forge.requests
    assert (req.host, req.port) == ("127.0.0.1", forge.direct_port)


def test_an_unknown_host_gets_its_own_certificate_and_an_empty_forge(forge, curl):
    r = curl("GET", "/repos/team/tool", host="other.example", token=None)
    assert (r.code, r.status) == (0, 404)
    assert r.json()["message"].startswith("repository does not exist")
    assert r.json()["url"] == "https://other.example/api/swagger"


def test_keep_alive_serves_several_requests_per_connection(forge, curl):
    curl("GET", "/version", urls=[f"https://{HOST}/api/v1/repos/team/tool/labels",
                                  f"https://{HOST}/api/v1/repos/team/tool/milestones"])
    curl("GET", "/version")
    assert [r.api_path for r in forge.requests] == [
        "/version", "/repos/team/tool/labels", "/repos/team/tool/milestones", "/version"]
    first, second = forge.connections()
    assert [r.connection for r in forge.requests] == [first, first, first, second]
    forge.clear_log()
    assert forge.connections() == [] and forge.requests == []


def test_bodies_over_100_bytes_are_gzipped_when_asked(forge, curl):
    big = curl("GET", "/repos/team/tool/labels", extra=["-H", "Accept-Encoding: gzip"])
    small = curl("GET", "/version", extra=["-H", "Accept-Encoding: gzip"])
    plain = curl("GET", "/repos/team/tool/labels")
    assert big.header("Content-Encoding") == "gzip"
    assert json.loads(gzip.decompress(big.body)) == plain.json()
    assert int(big.header("Content-Length")) == len(big.body)
    assert small.header("Content-Encoding") is None and plain.header("Content-Encoding") is None


def test_large_bodies_get_100_continue(forge, curl):
    text = "x" * 5000
    r = curl("POST", "/repos/team/tool/issues/1/comments", body={"body": text},
             extra=["-H", "Expect: 100-continue", "--expect100-timeout", "60", "--max-time", "30"])
    assert (r.code, r.status) == (0, 201), "curl waited for the 100 Continue"
    assert forge.requests[0].json == {"body": text}


def test_head_on_the_api_root_answers_200_and_is_logged(forge, curl):
    r = curl("HEAD", "https://forge.example/api/v1", token=None)
    assert r.status == 200
    [req] = forge.requests
    assert (req.method, req.api_path, req.status) == ("HEAD", "/", 200)


# -- validation -------------------------------------------------------------------------


@pytest.mark.parametrize("method,path,body,problem", [
    ("GET", "/repos/team/tool/issues?state=open&bogus=1", None,
     "query parameter 'bogus' is not declared for issueListIssues"),
    ("GET", "/repos/team/tool/issues?state=opened", None,
     "query parameter 'state' must be one of ['closed', 'open', 'all'], got 'opened'"),
    ("GET", "/repos/team/tool/issues?limit=ten", None,
     "query parameter 'limit' must be an integer, got 'ten'"),
    ("POST", "/repos/team/tool/issues", {"title": "x", "labels": ["bug"]},
     "body.labels[0] must be an integer, got string"),
    ("POST", "/repos/team/tool/issues", {"title": "x", "milestone": "v1.0"},
     "body.milestone must be an integer, got string"),
    ("POST", "/repos/team/tool/issues", {"title": "x", "colour": "red"},
     "body.colour is not a member of"),
    ("POST", "/repos/team/tool/issues/1/deadline", {"due_date": "2026-12-31"},
     "body.due_date must be an RFC 3339 date-time, got '2026-12-31'"),
    ("PATCH", "/repos/team/tool/issues/1", {"state": "closed", "labels": [1]},
     "body.labels is not a member of"),
    ("POST", "/repos/team/tool/labels", {"name": "x", "color": "ffffff", "exclusive": "no"},
     "body.exclusive must be a boolean, got string"),
    ("POST", "/repos/team/tool/issues/1/times", {"time": 1.5},
     "body.time must be an integer, got number"),
    ("GET", "/repos/team/tool/issue", None, "no such path in the API"),
    ("PUT", "/repos/team/tool/issues/1", {"title": "x"}, "method not allowed"),
    ("POST", "/repos/team/tool/issues/1/pin", {"x": 1}, "pinIssue takes no request body"),
    ("POST", "/repos/team/tool/issues", "{not json", "request body is not JSON"),
    ("GET", "/repos/issues/search?q=sync&review_requested=true", None,
     "q together with review_requested: the keyword index misses team review requests"),
])
def test_violations_are_recorded_and_answered_400(forge, curl, method, path, body, problem):
    r = curl(method, path, body=body)
    assert r.status == 400
    [violation] = take_violations(forge)
    assert problem in violation and path.split("?")[0] in violation
    assert problem in r.json()["message"]
    assert forge.requests[-1].violations == [violation]


@pytest.mark.parametrize("path", [
    "/repos/team/tool/issues?assignee=bob&milestone=v1.0&type=issues&state=all",
    "/repos/team/tool/issues?labels=bug%2Cdocs&milestones=v1.0,2&since=2024-03-01T00:00:00%2B01:00",
    "/repos/issues/search?q=sync&type=pulls&state=all&limit=5&page=1",
    "/repos/search?limit=50&page=2",
    "/repos/team/tool/pulls?state=all&labels=1&labels=2",
    "/repos/team/workflows/contents/.forgejo/workflows?ref=main",
])
def test_declared_and_tolerated_queries_pass(forge, curl, path):
    r = curl("GET", path)
    assert r.status == 200, r.body
    assert take_violations(forge) == []


def test_null_members_are_accepted_and_bodies_need_json_content_type(forge, curl):
    r = curl("PATCH", "/repos/team/tool/issues/2", body={"milestone": None, "body": None,
                                                        "title": "Add a --verbose option"})
    assert r.status == 201 and r.json()["title"] == "Add a --verbose option"
    assert take_violations(forge) == []
    r = curl("POST", "/repos/team/tool/issues/1/comments", token=ALICE,
             extra=["-H", "Content-Type: text/plain", "--data-binary", '{"body":"x"}'])
    assert r.status == 400
    assert "not application/json" in take_violations(forge)[0]


def test_literal_segments_win_and_a_non_numeric_index_is_a_plain_404(forge, curl):
    pinned = curl("GET", "/repos/team/tool/issues/pinned")
    assert pinned.status == 200 and [i["number"] for i in pinned.json()] == [1]
    word = curl("GET", "/repos/team/tool/issues/abc")
    assert word.status == 404 and word.json()["message"] == "The target couldn't be found."
    comment = curl("GET", "/repos/team/tool/issues/comments/201")
    assert comment.status == 200 and comment.json()["body"] == "I can reproduce this on main."
    assert take_violations(forge) == []


def test_an_expected_violation_reaches_the_forge_and_must_happen(forge, curl):
    forge.expect_violation("must be an RFC 3339 date-time, got '2026-12-31'")
    r = curl("POST", "/repos/team/tool/issues/1/deadline", body={"due_date": "2026-12-31"})
    assert r.status == 422 and "cannot parse" in r.json()["message"]
    assert forge.problems() == []
    forge.expect_violation("never sent")
    assert forge.problems() == ["expected a violation containing 'never sent', none happened"]
    forge.server.clear_expectations()


def test_answers_match_the_documented_shapes(forge, curl, swagger):
    cases = [
        ("/repos/team/tool/issues?state=all", "Issue"),
        ("/repos/team/tool/pulls?state=all", "PullRequest"),
        ("/repos/team/tool/labels", "Label"),
        ("/repos/team/tool/milestones?state=all", "Milestone"),
        ("/repos/team/tool/issues/1/comments", "Comment"),
        ("/repos/team/tool/issues/1/reactions", "Reaction"),
        ("/repos/team/tool/issues/1/times", "TrackedTime"),
        ("/user/stopwatches", "StopWatch"),
        ("/user/times", "TrackedTime"),
        ("/repos/team/tool/assignees", "User"),
        ("/repos/team/workflows/contents/.forgejo/workflows", "ContentsResponse"),
        ("/repos/team/tool/releases", "Release"),
        ("/repos/team/tool/releases/2/assets", "Attachment"),
        ("/notifications?all=true", "NotificationThread"),
        ("/repos/team/tool/pulls/4/reviews", "PullReview"),
        ("/repos/team/tool/actions/secrets", "Secret"),
        ("/repos/team/tool/actions/variables", "ActionVariable"),
    ]
    store, tool = forge.store(), forge.store().repo("team/tool")
    store.add_review(tool.issue(4), "APPROVED", body="ok")
    store.set_secret(tool, "TOKEN", "x")
    store.set_variable(tool, "REGION", "eu")
    store.set_status(tool, "main", "ci", "success")
    store.add_task(tool, "build")
    for path, definition in cases:
        items = curl("GET", path).json()
        assert items, path
        for item in items:
            schema = {"$ref": f"#/definitions/{definition}"}
            assert swagger.check_value(item, schema, definition) == [], path
            assert set(item) == set(swagger.definitions[definition]["properties"]), path
    search = curl("GET", "/repos/search?limit=50").json()
    assert swagger.check_value(search, {"$ref": "#/definitions/SearchResults"}, "search") == []
    for path, definition, inner in [("/repos/team/tool/commits/main/status", "CombinedStatus",
                                     "CommitStatus"),
                                    ("/repos/team/tool/actions/tasks", "ActionTaskResponse",
                                     "ActionTask")]:
        got = curl("GET", path).json()
        assert swagger.check_value(got, {"$ref": f"#/definitions/{definition}"}, path) == []
        assert set(got) == set(swagger.definitions[definition]["properties"]), path
        element = got.get("statuses", got.get("workflow_runs"))[0]
        assert set(element) == set(swagger.definitions[inner]["properties"]), path


# -- authentication ------------------------------------------------------------------------


@pytest.mark.parametrize("method,path,token,body,status,message", [
    ("GET", "/repos/team/tool/issues", "wrong-token", None, 401, "user does not exist [uid: 0, name: ]"),
    ("GET", "/user", None, None, 401, "token is required"),
    ("POST", "/repos/team/tool/issues", None, {"title": "x"}, 401, "token is required"),
    ("GET", "/repos/alice/dotfiles/issues", None, None, 404, "The target couldn't be found."),
    ("GET", "/repos/alice/dotfiles/issues", BOB, None, 404, "The target couldn't be found."),
    ("POST", "/repos/team/tool/labels", CAROL, {"name": "x", "color": "#ffffff"}, 403,
     "user should have write permission to the repository"),
    ("GET", "/repos/team/tool/issues/99", ALICE, None, 404,
     "issue does not exist [id: 0, repo_id: 1, index: 99]"),
])
def test_auth_and_errors_answer_json_messages(forge, curl, method, path, token, body, status,
                                              message):
    r = curl(method, path, token=token, body=body)
    assert r.status == status
    assert r.json() == {"message": message, "url": "https://forge.example/api/swagger"}


def test_reads_of_public_repositories_need_no_token(forge, curl):
    r = curl("GET", "/repos/team/tool/issues?state=all", token=None)
    assert r.status == 200 and r.header("X-Total-Count") == "6"
    assert "Authorization" not in forge.requests[0].headers
    assert forge.requests[0].token is None


def test_user_answers_the_token_owner(forge, curl):
    assert curl("GET", "/user", token=BOB).json()["login"] == "bob"
    assert curl("GET", "/user", token=ALICE).json()["full_name"] == "Alice Liddell"


def test_users_answer_by_name_organizations_too(forge, curl):
    assert [curl("GET", f"/users/{name}").json()["id"] for name in ("alice", "team")] == [1, 4]
    assert curl("GET", "/users/nobody").status == 404


# -- faults ---------------------------------------------------------------------------------


def test_a_redirect_chain_answers_n_redirects_then_the_real_answer(forge, curl):
    fault = forge.fault("redirect", method="GET", path="/repos/team/tool/labels", times=3)
    r = curl("GET", "/repos/team/tool/labels", extra=["-L"])
    assert r.status == 200 and len(r.json()) == 4
    assert [q.status for q in forge.requests] == [302, 302, 302, 200]
    assert fault.hits == 3
    assert all(q.headers["Authorization"] == f"token {ALICE}" for q in forge.requests)


def test_a_redirect_chain_can_name_each_hop(forge, curl):
    base = "https://forge.example/api/v1"
    forge.fault("redirect", path="/version", times=2,
                location=[f"{base}/version?hop=1", f"{base}/version?hop=2"])
    forge.expect_violation("query parameter 'hop' is not declared")
    r = curl("GET", "/version", extra=["-L"])
    assert r.status == 200
    assert [q.raw_query for q in forge.requests] == ["", "hop=1", "hop=2"]


@pytest.mark.parametrize("params,status,location", [
    ({"status": 301, "to_host": "moved.example"}, 301,
     "https://moved.example/api/v1/repos/team/tool/issues/1"),
    ({"to_scheme": "http"}, 302, "http://forge.example/api/v1/repos/team/tool/issues/1"),
    ({"status": 307, "location": "/api/v1/elsewhere"}, 307, "/api/v1/elsewhere"),
])
def test_redirect_locations(forge, curl, params, status, location):
    forge.fault("redirect", path="/repos/team/tool/issues/1", **params)
    r = curl("GET", "/repos/team/tool/issues/1")
    assert (r.status, r.header("Location")) == (status, location)


def test_a_redirect_without_location(forge, curl):
    forge.fault("no_location", status=302)
    r = curl("GET", "/version")
    assert r.status == 302 and r.header("Location") is None


def test_the_api_root_head_can_redirect_to_another_host(forge, curl):
    forge.redirect_api_root("new.example")
    r = curl("HEAD", "https://forge.example/api/v1", token=None)
    assert (r.status, r.header("Location")) == (301, "https://new.example/api/v1")
    assert curl("GET", "/version").status == 200, "only the HEAD is redirected"
    assert curl("HEAD", "https://other.example/api/v1", token=None).status == 200


@pytest.mark.parametrize("kind,params,status,content_type,body", [
    ("html", {"status": 502}, 502, "text/html; charset=utf-8",
     b"<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title></head>\n"
     b"<body><h1>502 Bad Gateway</h1><p>nginx</p></body></html>\n"),
    ("html", {"status": 500, "body": "<p>boom</p>"}, 500, "text/html; charset=utf-8", b"<p>boom</p>"),
    ("bad_json", {}, 200, "application/json;charset=utf-8", b'{"id": 1, "title": "trunc'),
    ("bad_json", {"status": 404, "body": "nope"}, 404, "application/json;charset=utf-8", b"nope"),
    ("empty", {"status": 200}, 200, "application/json;charset=utf-8", b""),
    ("error", {"status": 403, "message": "token scope"}, 403, "application/json;charset=utf-8",
     b'{"message": "token scope", "url": "https://forge.example/api/swagger"}'),
])
def test_canned_answers(forge, curl, kind, params, status, content_type, body):
    forge.fault(kind, path="/repos/team/tool/issues/1", **params)
    r = curl("GET", "/repos/team/tool/issues/1")
    assert (r.status, r.header("Content-Type"), r.body) == (status, content_type, body)
    assert forge.requests[0].fault.kind == kind


def test_faults_match_method_path_and_host_and_can_persist(forge, curl):
    forge.fault("error", method="POST", path="/repos/team/tool/issues", status=500, times=None)
    forge.fault("error", host="other.example", status=503)
    assert curl("GET", "/repos/team/tool/issues").status == 200
    assert curl("POST", "/repos/team/tool/issues", body={"title": "a"}).status == 500
    assert curl("POST", "/repos/team/tool/issues", body={"title": "b"}).status == 500
    assert curl("GET", "/version", host="other.example", token=None).status == 503
    assert curl("GET", "/version", host="other.example", token=None).status == 200, "one-shot"
    assert forge.store().repo("team/tool").next_number == 7, "faulted requests change nothing"


def test_a_delay_holds_the_answer(forge, curl):
    forge.fault("delay", path="/version", seconds=3)
    r = curl("GET", "/version", extra=["--max-time", "0.5"])
    assert r.code == 28, "curl gave up before the delayed answer"
    assert curl("GET", "/version").status == 200


def test_close_drops_the_connection(forge, curl):
    forge.fault("close", path="/version")
    assert curl("GET", "/version").code == 52


# -- state ----------------------------------------------------------------------------------


def numbers(reply):
    return [i["number"] for i in reply.json()]


@pytest.mark.parametrize("query,expected,total", [
    ("", [6, 2, 4, 1], "4"),
    ("?type=issues&state=all", [6, 2, 1, 3], "4"),
    ("?type=pulls&state=all", [4, 5], "2"),
    ("?state=closed", [3, 5], "2"),
    ("?state=all&labels=bug", [4, 1], "2"),
    ("?state=all&labels=enhancement,Good%20First%20Issue", [2], "1"),
    ("?state=all&labels=nosuch", [], "0"),
    ("?state=all&milestones=v1.0", [4, 1], "2"),
    ("?state=all&milestones=2,v0.9", [2, 3], "2"),
    ("?assigned_by=bob", [1], "1"),
    ("?state=all&created_by=carol", [6, 3], "2"),
    ("?state=all&since=2024-03-07T00:00:00%2B01:00", [6, 2, 4], "3"),
    ("?state=all&q=SYNC", [4, 1, 3], "3"),
    ("?state=all&sort=oldest&limit=2", [5, 3], "6"),
    ("?state=all&sort=oldest&limit=2&page=2", [1, 4], "6"),
    ("?state=all&sort=mostcomment&limit=1", [1], "6"),
    ("?state=all&sort=recentupdate&type=issues", [6, 2, 1, 3], "4"),
])
def test_issue_list_filters(forge, curl, query, expected, total):
    r = curl("GET", "/repos/team/tool/issues" + query)
    assert (numbers(r), r.header("X-Total-Count")) == (expected, total)


def found(reply):
    return [(i["repository"]["full_name"], i["number"]) for i in reply.json()]


@pytest.mark.parametrize("query, token, expected", [
    # signed in, the switches filter for the token's user
    ("assigned=true", ALICE, [("team/tool", 4), ("alice/dotfiles", 1)]),
    ("created=true&type=pulls", ALICE, [("team/tool", 4)]),
    ("mentioned=true", ALICE, []),
    ("review_requested=true&type=pulls", CAROL, [("team/tool", 4)]),
    ("review_requested=true&type=pulls", ALICE, []),
    # without a token they are ignored, as on the real server: every public open item
    ("assigned=true", None, [("team/tool", 6), ("team/tool", 2), ("team/tool", 4), ("team/tool", 1)]),
    ("review_requested=true&type=pulls", None, [("team/tool", 4)]),
])
def test_issue_search_switches_filter_only_a_signed_in_request(forge, curl, query, token, expected):
    forge.store().add_review(forge.store().repo("team/tool").issue(4), "REQUEST_REVIEW", user="carol")
    assert found(curl("GET", "/repos/issues/search?state=open&" + query, token=token)) == expected


@pytest.mark.parametrize("query, expected", [
    ("q=o", ["alice/dotfiles", "team/tool", "team/workflows"]),
    ("q=o&sort=alpha&order=desc", ["team/workflows", "team/tool", "alice/dotfiles"]),
    ("q=o&sort=stars&order=desc", ["team/tool", "alice/dotfiles", "team/workflows"]),
    ("q=o&uid=1", ["alice/dotfiles", "team/tool", "team/workflows"]),  # hers and those she works on
    ("q=o&uid=1&exclusive=true", ["alice/dotfiles"]),
])
def test_repo_search_sorts_and_filters_by_owner_in_its_envelope(forge, curl, query, expected):
    forge.store().repo("team/tool").stars = 3
    forge.store().repo("alice/dotfiles").stars = 1
    reply = curl("GET", "/repos/search?" + query)
    assert reply.json()["ok"] is True
    assert [r["full_name"] for r in reply.json()["data"]] == expected


def test_notifications_new_counts_the_unread_threads(forge, curl):
    assert [curl("GET", "/notifications/new", token=t).json() for t in (ALICE, BOB, CAROL)] == [
        {"new": 2}, {"new": 1}, {"new": 0}]


def test_issue_list_with_unknown_assignee_is_404(forge, curl):
    assert curl("GET", "/repos/team/tool/issues?assigned_by=nobody").status == 404


def test_issues_and_pulls_share_one_number_sequence(forge, curl):
    issue = curl("POST", "/repos/team/tool/issues", body={
        "title": "New <thing> & more", "body": "text", "labels": [1, 3], "milestone": 2,
        "assignees": ["alice", "bob"]})
    assert issue.status == 201
    got = issue.json()
    assert (got["number"], got["state"], got["pull_request"]) == (7, "open", None)
    assert [x["name"] for x in got["labels"]] == ["bug", "docs"]
    assert got["milestone"]["title"] == "Backlog" and got["assignee"]["login"] == "alice"
    assert got["created_at"] == "2024-03-15T12:00:00+01:00"
    assert got["html_url"] == "https://forge.example/team/tool/issues/7"
    assert b"New <thing> & more" in issue.body, "the server writes < > & unescaped"
    pull = curl("POST", "/repos/team/tool/pulls", body={"title": "Feature", "head": "retry",
                                                        "base": "main"})
    assert pull.status == 201 and pull.json()["number"] == 8
    assert pull.json()["head"]["ref"] == "retry" and pull.json()["base"]["ref"] == "main"
    as_issue = curl("GET", "/repos/team/tool/issues/8").json()
    assert as_issue["pull_request"] == {"merged": False, "merged_at": None, "draft": False,
                                        "html_url": "https://forge.example/team/tool/pulls/8"}
    again = curl("POST", "/repos/team/tool/pulls", body={"title": "Again", "head": "retry"})
    assert again.status == 409
    assert curl("GET", "/repos/team/tool/pulls/1").status == 404
    # A head branch the repository does not have is not found, as on the real server.
    assert curl("POST", "/repos/team/tool/pulls", body={"title": "T", "head": "never-pushed"}).status == 404


def test_seeded_pulls_and_merged_state(forge, curl):
    pulls = curl("GET", "/repos/team/tool/pulls?state=all").json()
    assert [(p["number"], p["merged"], p["state"]) for p in pulls] == [(4, False, "open"),
                                                                       (5, True, "closed")]
    assert pulls[1]["merged_at"] == "2024-02-02T11:00:00Z"
    assert pulls[1]["merged_by"]["login"] == "alice"
    issue5 = curl("GET", "/repos/team/tool/issues/5").json()
    assert issue5["pull_request"]["merged"] is True


@pytest.mark.parametrize("edit,expect", [
    ({"state": "closed"}, {"state": "closed", "closed_at": "2024-03-15T12:00:00+01:00"}),
    ({"title": "T", "body": "B"}, {"title": "T", "body": "B"}),
    ({"assignees": []}, {"assignees": None, "assignee": None}),
    ({"milestone": 0}, {"milestone": None}),
    ({"due_date": "2026-12-31T10:00:00+02:00"}, {"due_date": "2026-12-31T23:59:59+02:00"}),
    ({"unset_due_date": True}, {"due_date": None}),
])
def test_issue_edit(forge, curl, edit, expect):
    r = curl("PATCH", "/repos/team/tool/issues/1", body=edit)
    assert r.status == 201
    got = r.json()
    assert {k: got[k] for k in expect} == expect
    assert got["updated_at"] == "2024-03-15T12:00:00+01:00"


def test_issue_edit_by_a_stranger_is_forbidden_and_delete_answers_204(forge, curl):
    assert curl("PATCH", "/repos/team/tool/issues/1", token=CAROL, body={"title": "x"}).status == 403
    r = curl("DELETE", "/repos/team/tool/issues/2")
    assert (r.status, r.body) == (204, b"")
    assert curl("GET", "/repos/team/tool/issues/2").status == 404


def test_comments_crud(forge, curl):
    listed = curl("GET", "/repos/team/tool/issues/1/comments").json()
    assert [(c["id"], c["user"]["login"]) for c in listed] == [(201, "bob"), (202, "alice")]
    made = curl("POST", "/repos/team/tool/issues/1/comments", body={"body": "Fixed in #4"})
    assert made.status == 201
    cid = made.json()["id"]
    assert made.json()["html_url"] == f"https://forge.example/team/tool/issues/1#issuecomment-{cid}"
    assert curl("GET", "/repos/team/tool/issues/1").json()["comments"] == 3
    edited = curl("PATCH", f"/repos/team/tool/issues/comments/{cid}", body={"body": "Fixed"})
    assert edited.status == 200 and edited.json()["body"] == "Fixed"
    assert curl("PATCH", "/repos/team/tool/issues/comments/201", token=CAROL,
                body={"body": "x"}).status == 403
    assert curl("DELETE", f"/repos/team/tool/issues/comments/{cid}").status == 204
    assert curl("GET", f"/repos/team/tool/issues/comments/{cid}").status == 404


def test_issue_labels_add_set_remove_clear(forge, curl):
    path = "/repos/team/tool/issues/2/labels"
    names = lambda r: [x["name"] for x in r.json()]
    assert names(curl("POST", path, body={"labels": [1, 99]})) == [
        "enhancement", "Good First Issue", "bug"]
    assert names(curl("PUT", path, body={"labels": [3, "bug"]})) == ["docs", "bug"]
    assert curl("DELETE", path + "/3").status == 204
    assert curl("DELETE", path + "/99").status == 422
    assert names(curl("GET", path)) == ["bug"]
    assert curl("DELETE", path).status == 204
    assert curl("GET", path).json() == []


def test_deadline_set_and_clear(forge, curl):
    path = "/repos/team/tool/issues/2/deadline"
    r = curl("POST", path, body={"due_date": "2026-12-31T00:00:00Z"})
    assert (r.status, r.json()) == (201, {"due_date": "2026-12-31T23:59:59Z"})
    assert curl("GET", "/repos/team/tool/issues/2").json()["due_date"] == "2026-12-31T23:59:59Z"
    r = curl("POST", path, body={"due_date": None})
    assert (r.status, r.json()) == (201, {"due_date": None})
    assert curl("POST", path, body={}).status == 422


def test_pins(forge, curl):
    assert curl("POST", "/repos/team/tool/issues/2/pin").status == 204
    assert numbers(curl("GET", "/repos/team/tool/issues/pinned")) == [1, 2]
    assert curl("DELETE", "/repos/team/tool/issues/1/pin").status == 204
    pinned = curl("GET", "/repos/team/tool/issues/pinned").json()
    assert [(i["number"], i["pin_order"]) for i in pinned] == [(2, 1)]


def test_reactions(forge, curl):
    path = "/repos/team/tool/issues/1/reactions"
    assert curl("POST", path, body={"content": "heart"}).status == 201
    assert curl("POST", path, body={"content": "heart"}).status == 200
    assert curl("POST", path, body={"content": "poop"}).status == 403
    got = [(r["user"]["login"], r["content"]) for r in curl("GET", path).json()]
    assert got == [("bob", "+1"), ("alice", "heart")]
    assert curl("DELETE", path, body={"content": "heart"}).status == 200
    assert len(curl("GET", path).json()) == 1


def test_stopwatch_start_stop_records_tracked_time(forge, curl):
    [running] = curl("GET", "/user/stopwatches").json()
    assert (running["issue_index"], running["seconds"], running["duration"]) == (2, 356400,
                                                                                 "99h0m0s")
    assert curl("POST", "/repos/team/tool/issues/2/stopwatch/start").status == 409
    assert curl("POST", "/repos/team/tool/issues/1/stopwatch/start").status == 201
    [running] = curl("GET", "/user/stopwatches").json()
    assert running["issue_index"] == 1, "starting one stopwatch stops the other"
    forge.store().advance(90)
    assert curl("POST", "/repos/team/tool/issues/1/stopwatch/stop").status == 201
    assert curl("POST", "/repos/team/tool/issues/1/stopwatch/stop").status == 409
    assert curl("DELETE", "/repos/team/tool/issues/1/stopwatch/delete").status == 409
    times = curl("GET", "/repos/team/tool/issues/1/times").json()
    assert [(t["user_name"], t["time"]) for t in times] == [("alice", 5400), ("alice", 90)]
    mine = curl("GET", "/user/times").json()
    assert [(t["issue"]["number"], t["time"]) for t in mine] == [(1, 5400), (2, 356400), (1, 90)]


def test_tracked_times_add_and_delete(forge, curl):
    made = curl("POST", "/repos/team/tool/issues/1/times", body={"time": 600})
    assert made.status == 200 and made.json()["time"] == 600
    assert curl("DELETE", "/repos/team/tool/issues/1/times/301", token=BOB).status == 403
    assert curl("DELETE", f"/repos/team/tool/issues/1/times/{made.json()['id']}").status == 204
    assert curl("DELETE", "/repos/team/tool/issues/1/times/999").status == 404


def test_labels_and_milestones_crud(forge, curl):
    made = curl("POST", "/repos/team/tool/labels", body={"name": "ui", "color": "#00AABB"})
    assert made.status == 201 and made.json()["color"] == "00aabb"
    lid = made.json()["id"]
    assert curl("POST", "/repos/team/tool/labels", body={"name": "x", "color": "blue"}).status == 422
    patched = curl("PATCH", f"/repos/team/tool/labels/{lid}", body={"description": "Looks"})
    assert patched.json()["description"] == "Looks"
    assert curl("DELETE", f"/repos/team/tool/labels/{lid}").status == 204
    assert curl("GET", f"/repos/team/tool/labels/{lid}").status == 404

    assert [m["title"] for m in curl("GET", "/repos/team/tool/milestones").json()] == [
        "v1.0", "Backlog"]
    v1 = curl("GET", "/repos/team/tool/milestones/v1.0").json()
    assert (v1["id"], v1["open_issues"], v1["closed_issues"]) == (1, 2, 0)
    made = curl("POST", "/repos/team/tool/milestones", body={
        "title": "v2", "due_on": "2027-01-31T00:00:00+01:00"})
    assert made.status == 201 and made.json()["due_on"] == "2027-01-31T23:59:59+01:00"
    mid = made.json()["id"]
    closed = curl("PATCH", f"/repos/team/tool/milestones/{mid}", body={"state": "closed"}).json()
    assert (closed["state"], closed["closed_at"]) == ("closed", "2024-03-15T12:00:00+01:00")
    assert curl("DELETE", f"/repos/team/tool/milestones/{mid}").status == 204


def test_search_contents_and_assignees(forge, curl):
    found = curl("GET", "/repos/issues/search?q=sync&state=all&limit=10")
    assert [(i["repository"]["full_name"], i["number"]) for i in found.json()] == [
        ("team/tool", 4), ("team/tool", 1), ("team/tool", 3)]
    assert found.header("X-Total-Count") == "3"
    mine = curl("GET", "/repos/issues/search?assigned=true")
    assert [(i["repository"]["full_name"], i["number"]) for i in mine.json()] == [
        ("team/tool", 4), ("alice/dotfiles", 1)]
    repos = curl("GET", "/repos/search?limit=2&page=1", token=BOB)
    assert [r["full_name"] for r in repos.json()["data"]] == ["team/tool", "team/workflows"]
    assert repos.json()["ok"] is True and repos.header("X-Total-Count") == "2"
    listing = curl("GET", "/repos/team/workflows/contents/.forgejo/workflows").json()
    assert [(e["name"], e["type"]) for e in listing] == [
        ("build-release.yml", "file"), ("build.yml", "file"), ("lint.yml", "file")]
    one = curl("GET", "/repos/team/workflows/contents/.forgejo/workflows/lint.yml").json()
    assert one["encoding"] == "base64" and one["content"]
    assert curl("GET", "/repos/team/workflows/contents/.forgejo?ref=nope").status == 404
    assert [u["login"] for u in curl("GET", "/repos/team/tool/assignees").json()] == [
        "alice", "bob"]


def test_state_can_be_built_in_code(forge, curl):
    store = forge.store()
    store.add_repo("bob", "site", private=True)
    store.add_label("bob/site", "css", "#123456")
    issue = store.add_issue("bob/site", "Broken layout", user="bob", labels=["css"])
    store.add_comment(issue, "Looks fine to me", user="carol")
    got = curl("GET", "/repos/bob/site/issues/1", token=BOB).json()
    assert (got["title"], got["labels"][0]["color"], got["comments"]) == ("Broken layout",
                                                                         "123456", 1)
    assert curl("GET", "/repos/bob/site/issues/1", token=ALICE).status == 404
    forge.state.clock = "2025-01-02T03:04:05-07:00"
    made = forge.state.add_issue("team/tool", "Made in code", labels=["docs"])
    got = curl("GET", f"/repos/team/tool/issues/{made.number}").json()
    assert (got["number"], got["created_at"], got["user"]["login"]) == (
        7, "2025-01-02T03:04:05-07:00", "alice")


# -- releases, their files and tags ------------------------------------------------------


def upload(curl, path, tmp_path, data, name=None, filename="f.bin", token=ALICE):
    src = tmp_path / "upload.bin"
    src.write_bytes(data)
    query = f"?name={name}" if name else ""
    return curl("POST", path + query, token=token,
                extra=["-F", f"attachment=@{src};filename={filename}"])


def test_releases_list_newest_first_hide_drafts_from_readers_and_page(forge, curl):
    forge.state.add_release("team/tool", "v1.1-rc", draft=True, created_at="2024-03-12T00:00:00Z")
    r = curl("GET", "/repos/team/tool/releases")
    assert [x["tag_name"] for x in r.json()] == ["v1.1-rc", "v1.0", "v0.9"]
    assert r.header("X-Total-Count") == "3"
    assert [x["tag_name"] for x in curl("GET", "/repos/team/tool/releases", token=CAROL).json()
            ] == ["v1.0", "v0.9"]
    page = curl("GET", "/repos/team/tool/releases?limit=1&page=2&draft=false").json()
    assert [x["tag_name"] for x in page] == ["v0.9"]
    assert curl("GET", "/repos/team/tool/releases?pre-release=true").json()[0]["tag_name"] == "v0.9"
    assert curl("GET", "/repos/team/workflows/releases").json() == []


def test_latest_by_tag_and_the_files_inside_a_release(forge, curl):
    latest = curl("GET", "/repos/team/tool/releases/latest").json()
    assert (latest["tag_name"], latest["name"], latest["author"]["login"]) == (
        "v1.0", "First release", "alice")
    assert [a["name"] for a in latest["assets"]] == ["checksums.txt", "tool-1.0.tar.gz"]
    assert latest["assets"][1]["browser_download_url"] == (
        "https://forge.example/team/tool/releases/download/v1.0/tool-1.0.tar.gz")
    assert curl("GET", "/repos/team/tool/releases/tags/v0.9").json()["prerelease"] is True
    missing = curl("GET", "/repos/team/tool/releases/tags/v9")
    assert missing.status == 404 and missing.json()["message"] == "The target couldn't be found."
    assert curl("GET", "/repos/team/workflows/releases/latest").status == 404


def test_create_makes_the_tag_unless_draft_and_refuses_a_second_release_of_a_tag(forge, curl, tool):
    made = curl("POST", "/repos/team/tool/releases", body={
        "tag_name": "v2.0", "name": "Two", "body": "notes", "target_commitish": "main"})
    assert made.status == 201 and made.json()["author"]["login"] == "alice"
    assert tool.tags["v2.0"] == "main"
    again = curl("POST", "/repos/team/tool/releases", body={"tag_name": "v2.0"})
    assert (again.status, again.json()["message"]) == (
        409, "release tag already exist [tag_name: v2.0]")
    curl("POST", "/repos/team/tool/releases", body={"tag_name": "v3.0", "draft": True})
    assert "v3.0" not in tool.tags
    assert curl("POST", "/repos/team/tool/releases", token=CAROL,
                body={"tag_name": "x"}).status == 403


def test_a_tag_goes_only_after_its_release(forge, curl, tool):
    rel = tool.release_by_tag("v1.0")
    refused = curl("DELETE", "/repos/team/tool/tags/v1.0")
    assert (refused.status, refused.json()["message"]) == (
        409, "a tag attached to a release cannot be deleted directly")
    assert curl("DELETE", f"/repos/team/tool/releases/{rel.id}").status == 204
    assert curl("GET", "/repos/team/tool/releases/tags/v1.0").status == 404
    assert curl("DELETE", "/repos/team/tool/tags/v1.0").status == 204
    assert "v1.0" not in tool.tags
    assert curl("DELETE", "/repos/team/tool/tags/v1.0").status == 404


def test_multipart_upload_stores_the_bytes_and_allows_duplicate_names(forge, curl, tool, tmp_path):
    data = bytes(range(256)) * 4096
    first = upload(curl, "/repos/team/tool/releases/2/assets", tmp_path, data, name="tool.bin")
    assert first.status == 201, first.body
    got = first.json()
    assert (got["name"], got["size"], got["type"]) == ("tool.bin", len(data), "attachment")
    assert got["browser_download_url"] == f"https://forge.example/attachments/{got['uuid']}"
    assert tool.release(2).assets[-1].data == data
    named_by_file = upload(curl, "/repos/team/tool/releases/2/assets", tmp_path, b"x",
                           filename="tool.bin")
    assert named_by_file.status == 201 and named_by_file.json()["name"] == "tool.bin"
    urls = [a["browser_download_url"]
            for a in curl("GET", "/repos/team/tool/releases/2/assets").json()
            if a["name"] == "tool.bin"]
    assert len(urls) == 2 and all("/attachments/" in u for u in urls)
    assert take_violations(forge) == []


@pytest.mark.parametrize("extra,problem", [
    (["-H", "Content-Type: multipart/form-data; boundary=XY", "--data-binary",
      "--XY\r\nContent-Disposition: form-data; name=\"attachment\"; filename=\"a\"\r\n\r\nab"],
     "multipart body: no closing boundary"),
    (["-F", "attachment=x;filename=a", "-F", "note=y"], "form field 'note' is not declared"),
    (["-F", "attachment=x"], "form field 'attachment' is a file but its part has no filename"),
    (["-H", "Content-Type: application/json", "--data-binary", "{}"], "not one of"),
])
def test_malformed_uploads_are_violations(forge, curl, extra, problem):
    r = curl("POST", "/repos/team/tool/releases/2/assets?name=a", extra=extra)
    assert r.status == 400
    [violation] = take_violations(forge)
    assert problem in violation


def test_upload_limits_and_delete_of_a_file(forge, curl, tool, tmp_path):
    forge.store().max_attachment_size = 10
    assert upload(curl, "/repos/team/tool/releases/2/assets", tmp_path, b"x" * 11,
                  name="big").status == 413
    asset = tool.release(2).assets[0]
    assert curl("DELETE", f"/repos/team/tool/releases/2/assets/{asset.id}").status == 204
    assert curl("GET", f"/repos/team/tool/releases/2/assets/{asset.id}").status == 404


def test_download_pages_serve_the_bytes_uncompressed_and_count(forge, curl, tool, tmp_path):
    url = "https://forge.example/team/tool/releases/download/v1.0/checksums.txt"
    r = curl("GET", url, token=None, extra=["--compressed"])
    assert (r.status, r.body) == (200, b"0123abcd  tool-1.0.tar.gz\n")
    assert r.header("Content-Encoding") is None
    asset = tool.release_by_tag("v1.0").assets[1]
    assert asset.download_count == 1
    assert curl("GET", f"https://forge.example/attachments/{asset.uuid}").body == asset.data
    assert curl("GET", "https://forge.example/team/tool/releases/download/v1.0/nope").status == 404
    assert take_violations(forge) == []


def test_download_faults_size_mismatch_cut_and_hostile_names(forge, curl, tool):
    rel = forge.state.add_release("team/tool", "v2", assets=[
        {"name": "short.bin", "data": b"abc", "size": 10},
        {"name": "big.bin", "data": b"z" * 100000},
        {"name": "../escape", "data": b"x"}, {"name": "sub/dir", "data": b"y"}])
    assets = {a["name"]: a for a in curl("GET", f"/repos/team/tool/releases/{rel.id}").json()["assets"]}
    assert assets["short.bin"]["size"] == 10
    assert curl("GET", assets["short.bin"]["browser_download_url"]).body == b"abc"
    assert assets["../escape"]["browser_download_url"].endswith("/v2/..%2Fescape")
    assert curl("GET", assets["../escape"]["browser_download_url"]).body == b"x"
    assert curl("GET", assets["sub/dir"]["browser_download_url"]).body == b"y"
    fault = forge.fault("cut", path="/team/tool/releases/download/v2/big.bin")
    cut = curl("GET", assets["big.bin"]["browser_download_url"])
    assert cut.code != 0 and fault.hits == 1 and len(cut.body) < 100000


def test_private_downloads_need_a_reader(forge, curl):
    forge.state.add_repo("alice", "secret", private=True)
    forge.state.add_release("alice/secret", "v1", assets=[{"name": "s", "data": "s"}])
    url = "https://forge.example/alice/secret/releases/download/v1/s"
    assert curl("GET", url, token=None).status == 404
    assert curl("GET", url, token=ALICE).body == b"s"


# -- notifications --------------------------------------------------------------------------


def test_notifications_list_unread_newest_first_or_all_and_by_type(forge, curl):
    unread = curl("GET", "/notifications").json()
    assert [(n["subject"]["type"], n["subject"]["title"], n["unread"]) for n in unread] == [
        ("Pull", "Sync: retry on network errors", True),
        ("Issue", "Crash when config file is empty", True)]
    assert unread[0]["subject"]["state"] == "open" and unread[0]["repository"]["permissions"] is None
    every = curl("GET", "/notifications?all=true&limit=2&page=2")
    assert every.header("X-Total-Count") == "3"
    assert [n["subject"]["type"] for n in every.json()] == ["Commit"]
    assert [n["subject"]["type"] for n in curl("GET", "/notifications?all=true&subject-type=pull"
                                               ).json()] == ["Pull"]
    assert [n["id"] for n in curl("GET", "/repos/team/tool/notifications", token=BOB).json()] == [4]
    assert curl("GET", "/repos/team/workflows/notifications").json() == []
    assert curl("GET", "/notifications", token=None).status == 401


def test_marking_read_answers_205_with_the_threads(forge, curl):
    one = curl("PATCH", "/notifications/threads/1?to-status=read")
    assert one.status == 205 and one.json()["unread"] is False
    assert curl("PATCH", "/notifications/threads/4").status == 403
    assert curl("PATCH", "/notifications/threads/99").status == 404
    rest = curl("PUT", "/notifications")
    assert rest.status == 205 and [n["id"] for n in rest.json()] == [2]
    assert curl("GET", "/notifications").json() == []
    assert curl("PUT", "/notifications?all=true&to-status=unread").status == 205
    assert len(curl("GET", "/notifications").json()) == 3
    assert take_violations(forge) == []


# -- reviews, commit statuses and Actions ------------------------------------------------


def test_reviews_take_exactly_three_events_and_list_requests_and_drafts(forge, curl, tool):
    forge.store().add_review(tool.issue(4), "REQUEST_REVIEW", user="carol")
    path = "/repos/team/tool/pulls/4/reviews"
    made = curl("POST", path, token=BOB, body={"event": "APPROVED", "body": ""})
    assert made.status == 200
    assert (made.json()["state"], made.json()["user"]["login"]) == ("APPROVED", "bob")
    assert made.json()["commit_id"] == tool.head_sha("retry-sync")
    refusals = [
        (ALICE, {"event": "APPROVED"}, "approve your own pull is not allowed"),
        (ALICE, {"event": "REQUEST_CHANGES", "body": "x"}, "reject your own pull is not allowed"),
        (BOB, {"event": "REQUEST_CHANGES", "body": "  "}, "review event REQUEST_CHANGES requires a body"),
        (BOB, {"event": "COMMENT"}, "review event COMMENT requires a body or a comment"),
        (BOB, {"event": "APPROVE"}, "review event APPROVE requires a body"),
    ]
    for token, body, message in refusals:
        r = curl("POST", path, token=token, body=body)
        assert (r.status, r.json()["message"]) == (422, message), body
    # GitHub's event name with a body makes a draft only its author sees
    assert curl("POST", path, token=BOB, body={"event": "APPROVE", "body": "b"}).json()[
        "state"] == "PENDING"
    assert curl("POST", path, token=BOB, body={"event": "COMMENT", "body": "nit"}).status == 200
    listed = curl("GET", path)
    assert [(r["user"]["login"], r["state"], r["body"]) for r in listed.json()] == [
        ("carol", "REQUEST_REVIEW", ""), ("bob", "APPROVED", ""), ("bob", "COMMENT", "nit")]
    assert listed.header("X-Total-Count") == "3"
    assert len(curl("GET", path, token=BOB).json()) == 4
    assert curl("GET", "/repos/team/tool/pulls/1/reviews").status == 404


def test_combined_status_keeps_the_latest_per_context_and_is_empty_without_any(forge, curl,
                                                                                tool):
    store = forge.store()
    sha = tool.head_sha("retry-sync")
    empty = curl("GET", f"/repos/team/tool/commits/{sha}/status")
    assert empty.json() == {"state": "", "sha": "", "total_count": 0, "statuses": None,
                            "repository": None, "commit_url": "", "url": ""}
    store.set_status(tool, "retry-sync", "ci/build", "pending")
    store.set_status(tool, sha, "ci/lint", "warning", description="style")
    store.set_status(tool, "retry-sync", "ci/build", "success", target_url="https://ci/1")
    got = curl("GET", f"/repos/team/tool/commits/{sha}/status").json()
    assert (got["state"], got["sha"], got["total_count"]) == ("warning", sha, 2)
    assert [(s["context"], s["status"], s["id"]) for s in got["statuses"]] == [
        ("ci/lint", "warning", 2), ("ci/build", "success", 3)]
    assert "state" not in got["statuses"][0]
    store.set_status(tool, sha, "ci/test", "error")
    assert curl("GET", "/repos/team/tool/commits/retry-sync/status").json()["state"] == "failure"
    assert curl("GET", "/repos/team/tool/commits/nope/status").status == 404


def test_a_status_can_be_reported_through_the_api(forge, curl, tool):
    sha = tool.head_sha("retry-sync")
    made = curl("POST", f"/repos/team/tool/statuses/{sha}",
                body={"context": "ci", "state": "failure", "description": "red"})
    assert made.status == 201 and (made.json()["status"], made.json()["id"]) == ("failure", 1)
    assert curl("POST", f"/repos/team/tool/statuses/{sha}", body={"state": "odd"}).status == 400
    assert curl("POST", f"/repos/team/tool/statuses/{sha}", token=CAROL,
                body={"state": "success"}).status == 403
    assert curl("GET", "/repos/team/tool/commits/retry-sync/status").json()["state"] == "failure"


def test_a_status_can_change_between_reads(forge, curl, tool):
    store = forge.store()
    store.set_status(tool, "main", "ci", "pending")
    store.after_status_read(lambda: store.set_status(tool, "main", "ci", "success"))
    path = "/repos/team/tool/commits/main/status"
    assert curl("GET", path).json()["state"] == "pending"
    assert curl("GET", path).json()["state"] == "success"


def test_tasks_newest_first_one_per_job(forge, curl, tool):
    store = forge.store()
    assert curl("GET", "/repos/team/tool/actions/tasks").json() == {"workflow_runs": [],
                                                                   "total_count": 0}
    store.add_task(tool, "build", run_number=7, status="success")
    store.add_task(tool, "test", run_number=7, status="failure")
    store.add_task(tool, "lint", status="running", head_branch="#4", event="pull_request")
    got = curl("GET", "/repos/team/tool/actions/tasks?limit=2")
    assert got.header("X-Total-Count") is None
    assert [(t["run_number"], t["name"], t["status"], t["head_branch"])
            for t in got.json()["workflow_runs"]] == [(8, "lint", "running", "#4"),
                                                      (7, "test", "failure", "main")]
    assert got.json()["total_count"] == 3


def test_dispatch_answers_204_and_refuses_as_the_server_does(forge, curl, tool):
    store = forge.store()
    store.add_workflow(tool, "deploy.yml", jobs=("deploy", "notify"),
                       inputs={"env": {"required": True, "description": "Target"},
                               "dry": {"default": "false"}})
    path = "/repos/team/tool/actions/workflows/deploy.yml/dispatches"
    ok = curl("POST", path, body={"ref": "main", "inputs": {"env": "prod"}})
    assert (ok.status, ok.body) == (204, b"")
    assert tool.dispatches == [("deploy.yml", "main", {"env": "prod", "dry": "false"})]
    runs = curl("GET", "/repos/team/tool/actions/tasks").json()["workflow_runs"]
    assert [(t["name"], t["status"], t["event"]) for t in runs] == [
        ("notify", "waiting", "workflow_dispatch"), ("deploy", "waiting", "workflow_dispatch")]
    info = curl("POST", path, body={"ref": "refs/heads/main", "inputs": {"env": "x"},
                                    "return_run_info": True})
    assert info.status == 201 and info.json()["run_number"] == 2
    cases = [
        (path, {"ref": ""}, 400, "ref is empty"),
        (path, {"ref": "main"}, 400, "input required for 'Target'"),
        (path, {"ref": "nope", "inputs": {"env": "x"}}, 500, ""),
        ("/repos/team/tool/actions/workflows/gone.yml/dispatches", {"ref": "main"}, 500, ""),
    ]
    for where, body, status, message in cases:
        r = curl("POST", where, body=body)
        assert (r.status, r.json()["message"]) == (status, message), body
    assert curl("POST", path, token=CAROL, body={"ref": "main"}).status == 403
    assert len(tool.dispatches) == 2


def test_secrets_are_written_but_never_read_back(forge, curl, tool):
    path = "/repos/team/tool/actions/secrets"
    assert curl("GET", path).json() == []
    assert curl("PUT", path + "/deploy_key", body={"data": "s3cret"}).status == 201
    assert curl("PUT", path + "/DEPLOY_KEY", body={"data": "other"}).status == 204
    assert tool.secrets["DEPLOY_KEY"][0] == "other"
    listed = curl("GET", path)
    assert listed.json() == [{"name": "DEPLOY_KEY", "created_at": "2024-03-15T12:00:00+01:00"}]
    assert listed.header("X-Total-Count") == "1"
    for name in ("1KEY", "GITEA_X", "github_token", "a-b"):
        r = curl("PUT", f"{path}/{name}", body={"data": "v"})
        assert (r.status, r.json()["message"]) == (400, "invalid secret name"), name
    assert curl("PUT", path + "/FORGEJO_X", body={"data": "v"}).status == 201
    assert curl("GET", path, token=CAROL).status == 403
    assert curl("DELETE", path + "/deploy_key").status == 204
    assert curl("DELETE", path + "/deploy_key").status == 404


def test_variables_create_update_get_and_list_without_values(forge, curl, tool):
    path = "/repos/team/tool/actions/variables"
    assert curl("POST", path + "/region", body={"value": "eu\r\nwest"}).status == 204
    again = curl("POST", path + "/REGION", body={"value": "us"})
    assert (again.status, again.json()["message"]) == (409, "variable name REGION already exists")
    assert curl("GET", path + "/region").json()["data"] == "eu\nwest", "CR LF stored as LF"
    assert curl("PUT", path + "/missing", body={"value": "x"}).status == 404
    assert curl("PUT", path + "/region", body={"value": "us"}).status == 204
    assert curl("GET", path + "/region").json() == {"owner_id": 0, "repo_id": tool.id,
                                                    "name": "REGION", "data": "us"}
    assert curl("GET", path).json() == [{"owner_id": 0, "repo_id": tool.id, "name": "REGION",
                                         "data": ""}]
    ci = curl("POST", path + "/ci_mode", body={"value": "1"})
    assert (ci.status, ci.json()["message"]) == (400, "env name cannot be ci")
    assert curl("DELETE", path + "/region").status == 204
    assert curl("GET", path + "/region").status == 404


def test_a_second_seed_adds_ci_records_to_existing_repositories(forge, curl):
    forge.state.load(os.path.join(E2E_DIR, "forge", "seed", "ci.json"))
    reviews = curl("GET", "/repos/team/tool/pulls/4/reviews").json()
    assert [(r["user"]["login"], r["state"]) for r in reviews] == [("carol", "REQUEST_REVIEW"),
                                                                    ("bob", "APPROVED")]
    status = curl("GET", "/repos/team/tool/commits/retry-sync/status").json()
    assert (status["state"], status["total_count"]) == ("pending", 2)
    runs = curl("GET", "/repos/team/tool/actions/tasks").json()["workflow_runs"]
    assert [(t["run_number"], t["name"]) for t in runs] == [(12, "test"), (12, "build"),
                                                            (11, "build")]
    assert curl("GET", "/repos/team/tool/actions/variables/REGION").json()["data"] == "eu-west"
    assert curl("POST", "/repos/team/tool/actions/workflows/deploy.yml/dispatches",
                body={"ref": "main", "inputs": {"environment": "x"}}).status == 204


# -- the harness --------------------------------------------------------------------------


def test_env_is_isolated(forge, env):
    assert env["https_proxy"] == env["HTTPS_PROXY"] == forge.proxy_url
    assert env["SSL_CERT_FILE"] == forge.ca_file and env["GIT_CONFIG_NOSYSTEM"] == "1"
    assert env["LANG"] == "C.UTF-8" and os.listdir(env["TMPDIR"]) == []
    for name in ("http_proxy", "no_proxy", "NO_PROXY", "ALL_PROXY", "NO_COLOR", "CLICOLOR_FORCE"):
        assert name not in env
    config = subprocess.run(["git", "config", "--global", "--list"], env=env, capture_output=True,
                            text=True).stdout.splitlines()
    assert config == ["user.name=Test User", "user.email=test@example.com",
                      "credential.helper=store", "init.defaultbranch=main"]


def test_git_repo_and_stored_credentials(forge, env, git_repo, store_credential):
    repo = git_repo(remote_url="https://forge.example/team/tool.git", remote="upstream")
    remotes = subprocess.run(["git", "remote", "-v"], cwd=repo, env=env, capture_output=True,
                             text=True).stdout
    assert "upstream\thttps://forge.example/team/tool.git (fetch)" in remotes
    store_credential("forge.example", "alice", "tok=en")
    filled = subprocess.run(["git", "credential", "fill"], cwd=repo, env=env, text=True,
                            input="protocol=https\nhost=forge.example\n\n", capture_output=True)
    assert "password=tok=en" in filled.stdout.splitlines()


def test_vorl_runner_passes_arguments_stdin_environment_and_argv0(tmp_path, monkeypatch, env,
                                                                  vorl):
    fake = tmp_path / "fake-vorl"
    fake.write_text('#!/bin/sh\necho "$(basename "$0") $*"\ncat\necho "$FOO|$HOME" >&2\nexit 3\n')
    fake.chmod(0o755)
    monkeypatch.setenv("VORL_BIN", str(fake))
    r = vorl("issue", "list", input="piped\n", env={"FOO": "bar"}, argv0="git-vorl")
    assert (r.code, r.out, r.err) == (3, "git-vorl issue list\npiped\n", f"bar|{env['HOME']}\n")
    r = vorl()
    assert (r.out, r.err) == ("fake-vorl \n", f"|{env['HOME']}\n"), "stdin is /dev/null"


def test_git_clones_and_ls_remote_go_through_the_proxy(forge, env, tmp_path):
    url = "https://forge.example/team/workflows.git"
    heads = subprocess.run(["git", "ls-remote", "--symref", url, "HEAD"], env=env,
                           capture_output=True, text=True)
    assert heads.returncode == 0, heads.stderr
    assert heads.stdout.startswith("ref: refs/heads/main\tHEAD\n")
    forge.store().repo("team/workflows").branches["v2"] = {".forgejo/workflows/new.yml": "x: 1\n"}
    dest = tmp_path / "clone"
    clone = subprocess.run(["git", "clone", "--quiet", "--depth=1", "--branch", "v2", url,
                            str(dest)], env=env, capture_output=True, text=True)
    assert clone.returncode == 0, clone.stderr
    assert (dest / ".forgejo/workflows/new.yml").read_text() == "x: 1\n"
    assert {r.path for r in forge.requests} >= {"/team/workflows.git/info/refs",
                                                 "/team/workflows.git/git-upload-pack"}
    private = subprocess.run(["git", "ls-remote", "https://forge.example/alice/dotfiles.git"],
                             env={**env, "GIT_TERMINAL_PROMPT": "0"}, capture_output=True,
                             text=True)
    assert private.returncode != 0


def test_pull_requests_are_published_as_pull_refs(forge, env, git_repo):
    url = "https://forge.example/team/tool.git"
    repo = git_repo(url)

    def refs():
        listed = git(env, repo, "ls-remote", url)
        return {name: sha for sha, name in (line.split("\t") for line in listed.splitlines())}
    served = refs()
    assert {"refs/heads/main", "refs/pull/4/head", "refs/pull/5/head"} <= served.keys()
    git(env, repo, "fetch", "--quiet", "origin", "refs/pull/4/head")
    assert git(env, repo, "rev-parse", "FETCH_HEAD").strip() == served["refs/pull/4/head"]
    assert git(env, repo, "rev-parse", "FETCH_HEAD^@").split() == [served["refs/heads/main"]]
    assert git(env, repo, "show", "FETCH_HEAD:retry-sync.txt") == "new\n"
    # A pull from a branch that exists points at that branch; a new pull rebuilds the refs.
    forge.store().repo("team/tool").branches["feature/x"] = {"x.txt": "x\n"}
    forge.store().add_pull("team/tool", "From a branch", "feature/x")
    served = refs()
    assert served["refs/pull/7/head"] == served["refs/heads/feature/x"]


def test_the_forge_fixture_fails_the_test_that_broke_the_api(pytester):
    pytester.makeconftest(open(os.path.join(E2E_DIR, "conftest.py")).read())
    for name in ("forge", "command_helpers.py", "editor_session.py", "terminal.py"):
        (pytester.path / name).symlink_to(os.path.join(E2E_DIR, name))
    pytester.makepyfile(test_inner="""
        import subprocess

        def send(forge, query):
            subprocess.run(["curl", "-q", "-sS", "-o", "/dev/null", "--proxy", forge.proxy_url,
                            "--cacert", forge.ca_file,
                            "https://forge.example/api/v1/repos/team/tool/issues" + query],
                           check=True)

        def test_bad(forge):
            send(forge, "?colour=red")

        def test_good(forge):
            send(forge, "?state=all")
    """)
    result = pytester.runpytest_subprocess("-p", "no:cacheprovider")
    result.assert_outcomes(passed=2, errors=1)
    result.stdout.fnmatch_lines([
        "*ERROR at teardown of test_bad*",
        "*request violated the API: GET /api/v1/repos/team/tool/issues?colour=red "
        "(host forge.example): query parameter 'colour' is not declared for issueListIssues*",
    ])


def test_repository_listings_page_with_link_and_total_as_forgejo(forge, curl):
    for n in range(5):
        forge.store().add_repo("bob", f"r{n}")
    first = curl("GET", "/users/bob/repos?limit=2&page=1")
    assert [r["full_name"] for r in first.json()] == ["bob/r0", "bob/r1"]
    assert first.header("X-Total-Count") == "5"
    assert first.header("Link") == (
        f'<https://{HOST}/api/v1/users/bob/repos?limit=2&page=2>; rel="next",'
        f'<https://{HOST}/api/v1/users/bob/repos?limit=2&page=3>; rel="last"')
    last = curl("GET", "/users/bob/repos?limit=2&page=3")
    assert [r["full_name"] for r in last.json()] == ["bob/r4"]
    assert last.header("Link") == (
        f'<https://{HOST}/api/v1/users/bob/repos?limit=2&page=1>; rel="first",'
        f'<https://{HOST}/api/v1/users/bob/repos?limit=2&page=2>; rel="prev"')
    assert (curl("GET", "/orgs/team").status, curl("GET", "/orgs/bob").status) == (200, 404)
    assert curl("GET", "/orgs/bob/repos").status == 404


def test_a_fork_is_answered_202_and_readable_after_the_delay(forge, curl):
    forge.store().fork_delay = 0.5
    made = curl("POST", "/repos/team/tool/forks", body={})
    assert made.status == 202
    assert (made.json()["full_name"], made.json()["fork"], made.json()["parent"]["full_name"]) == (
        "alice/tool", True, "team/tool")
    assert curl("GET", "/repos/alice/tool").status == 404
    time.sleep(0.6)
    assert curl("GET", "/repos/alice/tool").json()["parent"]["full_name"] == "team/tool"
    assert curl("POST", "/repos/team/tool/forks", body={}).status == 409


def test_repositories_are_created_and_deleted(forge, curl):
    made = curl("POST", "/user/repos", body={"name": "kit", "private": True, "auto_init": True})
    assert made.status == 201 and (made.json()["full_name"], made.json()["private"]) == ("alice/kit", True)
    assert curl("POST", "/user/repos", body={"name": "kit"}).status == 409
    assert curl("POST", "/orgs/team/repos", body={"name": "kit"}, token=CAROL).status == 403
    assert curl("DELETE", "/repos/alice/kit", token=BOB).status == 404  # private: not even seen
    assert curl("DELETE", "/repos/alice/kit").status == 204
    assert curl("GET", "/repos/alice/kit").status == 404
