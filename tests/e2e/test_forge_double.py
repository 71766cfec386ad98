"""Checks of the forge double itself, with curl as the client: TLS through the proxy and on
the direct port, keep-alive and connection counting, gzip, validation against the API
description, fault injection and the stateful behaviour the vorl suites rely on."""

import gzip
import json
import os
import subprocess

import pytest

from forge.swagger import Swagger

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
    ]
    for path, definition in cases:
        items = curl("GET", path).json()
        assert items, path
        for item in items:
            schema = {"$ref": f"#/definitions/{definition}"}
            assert swagger.check_value(item, schema, definition) == [], path
            assert set(item) == set(swagger.definitions[definition]["properties"]), path
    search = curl("GET", "/repos/search?limit=50").json()
    assert swagger.check_value(search, {"$ref": "#/definitions/SearchResults"}, "search") == []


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


# -- faults ---------------------------------------------------------------------------------


def test_a_redirect_chain_answers_n_redirects_then_the_real_answer(forge, curl):
    fault = forge.fault("redirect", method="GET", path="/repos/team/tool/labels", times=3)
    r = curl("GET", "/repos/team/tool/labels", extra=["-L"])
    assert r.status == 200 and len(r.json()) == 4
    assert [q.status for q in forge.requests] == [302, 302, 302, 200]
    assert fault.hits == 3
    assert all(q.headers["Authorization"] == f"token {ALICE}" for q in forge.requests)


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
