"""`vorl issue develop`: a branch for an issue made on the double from the base branch, recorded on
the issue, and with --checkout fetched over the double's smart HTTP and switched to."""
import pytest

from command_helpers import api_requests, clone_from_forge, json_body
from forge.harness import git

GET_1 = ("GET", "/repos/team/tool/issues/1", b"")
GET_REPO = ("GET", "/repos/team/tool", b"")


def creation(branch, base="main"):
    return ("POST", "/repos/team/tool/branches",
            json_body(new_branch_name=branch, old_ref_name=f"refs/heads/{base}"))


def recording(number, branch):
    return ("PATCH", f"/repos/team/tool/issues/{number}", json_body(ref=f"refs/heads/{branch}"))


@pytest.mark.parametrize("title, branch", [
    ("Crash when config file is empty", "1-crash-when-config-file-is-empty"),
    ("Fix: TLS *handshake* fails (again)!", "1-fix-tls-handshake-fails-again"),
    ("--leading and trailing--", "1-leading-and-trailing"),
    ("Überprüfung der Größe", "1-berpr-fung-der-gr-e"),
    ("日本語のタイトル", "1"),
    ("2024", "1-2024"),
    ("A very long title that goes on and on beyond forty characters",
     "1-a-very-long-title-that-goes-on-and-on-be"),
    ("abcdefghij abcdefghij abcdefghij abcdef ghij", "1-abcdefghij-abcdefghij-abcdefghij-abcdef"),
])
def test_branch_name_from_the_title(forge, vorl, repo, tool, title, branch):
    tool.issue(1).title = title
    r = vorl("issue", "develop", "1", cwd=repo)
    assert (r.code, r.out, r.err) == (0, f"Created branch {branch} for issue #1\n", "")
    assert api_requests(forge) == [GET_1, GET_REPO, creation(branch), recording(1, branch)]
    assert branch in tool.branches and tool.issue(1).ref == f"refs/heads/{branch}"


def test_name_and_base_given(forge, vorl, repo, tool):
    r = vorl("issue", "develop", "2", "--name", "verbose", "--base", "retry", cwd=repo)
    assert (r.code, r.out, r.err) == (0, "Created branch verbose for issue #2\n", "")
    assert api_requests(forge) == [("GET", "/repos/team/tool/issues/2", b""), creation("verbose", "retry"),
                                   recording(2, "verbose")]


@pytest.mark.parametrize("args, err, sent", [
    (["4"], "Error: #4 is a pull request\n", [("GET", "/repos/team/tool/issues/4", b"")]),
    (["1", "--name", "retry"], "Error: branch retry already exists\n", [GET_1, GET_REPO, creation("retry")]),
    (["1", "--name", "bad..name"], 'Error: invalid branch name: "bad..name"\n', []),
    (["1", "--name", "-x"], 'Error: invalid branch name: "-x"\n', []),
    (["1", "--base", "no such"], 'Error: invalid branch name: "no such"\n', []),
    (["1", "--base", "gone"], None, [GET_1, creation("1-crash-when-config-file-is-empty", "gone")]),
])
def test_refusals(forge, vorl, repo, tool, args, err, sent):
    r = vorl("issue", "develop", *args, cwd=repo)
    assert (r.code, r.out) == (1, "")
    if err is not None:
        assert r.err == err
    else:
        assert r.err.startswith("Error: ") and "old branch does not exist" in r.err
    assert api_requests(forge) == sent
    assert tool.issue(1).ref == ""


def test_checkout_tracks_the_new_branch(forge, vorl, env, tmp_path, tool):
    clone = clone_from_forge(env, tmp_path / "clone")
    r = vorl("issue", "develop", "1", "--checkout", cwd=clone)
    branch = "1-crash-when-config-file-is-empty"
    assert (r.code, r.err) == (0, "")
    assert r.out == (f"Created branch {branch} for issue #1\n"
                     f"Switched to branch {branch} tracking origin/{branch}\n")
    assert git(env, clone, "symbolic-ref", "--short", "HEAD").strip() == branch
    assert git(env, clone, "rev-parse", "--abbrev-ref", "@{upstream}").strip() == f"origin/{branch}"
    assert git(env, clone, "rev-parse", "HEAD") == git(env, clone, "rev-parse", "origin/main")


def test_checkout_of_a_branch_that_exists_only_checks_it_out(forge, vorl, env, tmp_path, tool):
    clone = clone_from_forge(env, tmp_path / "clone")
    r = vorl("issue", "develop", "1", "--name", "retry", "--checkout", cwd=clone)
    assert (r.code, r.out, r.err) == (0, "Switched to branch retry tracking origin/retry\n",
                                      "Branch retry already exists\n")
    assert api_requests(forge) == [GET_1, GET_REPO, creation("retry")]
    assert git(env, clone, "rev-parse", "--abbrev-ref", "@{upstream}").strip() == "origin/retry"
