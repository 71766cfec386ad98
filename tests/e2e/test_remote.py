"""`vorl remote` / `remote show`: which remote and forge repository the commands work on."""
import subprocess

import pytest


def git(repo, *args, env):
    subprocess.run(["git", *args], cwd=repo, env=env, check=True, capture_output=True)


@pytest.mark.parametrize("url,want", [
    ("https://forge.example/team/tool", "origin https://forge.example/team/tool"),
    ("https://forge.example/team/tool.git", "origin https://forge.example/team/tool"),
    ("git@forge.example:team/tool.git",
     "origin https://forge.example/team/tool (git: git@forge.example:team/tool.git)"),
    ("ssh://git@forge.example:2222/team/tool.git",
     "origin https://forge.example/team/tool (git: ssh://git@forge.example:2222/team/tool.git)"),
    ("https://forge.example:8443/team/tool.git",
     "origin https://forge.example/team/tool (git: https://forge.example:8443/team/tool.git)"),
])
def test_remote_show(vorl, git_repo, url, want):
    repo = git_repo(url)
    for args in (["remote", "show"], ["remote"], ["remote", "extra", "words"]):
        result = vorl(*args, cwd=repo)
        assert (result.code, result.out, result.err) == (0, want + "\n", "")


def test_remote_rewritten_by_insteadof(vorl, git_repo, env):
    repo = git_repo("fj:team/tool.git")
    git(repo, "config", "url.https://forge.example/.insteadOf", "fj:", env=env)
    result = vorl("remote", "show", cwd=repo)
    assert result.out == "origin https://forge.example/team/tool (git: fj:team/tool.git)\n"


def test_outside_a_repository(vorl, tmp_path):
    result = vorl("remote", "show", cwd=tmp_path)
    assert result.code == 1
    assert result.err == 'Error: parsing remote URL "": cannot parse owner/repo from ""\n'


def test_vorl_remote_applies_only_without_a_branch_remote(vorl, git_repo, env):
    repo = git_repo("https://forge.example/team/tool.git")
    git(repo, "remote", "add", "upstream", "https://other.example/up/stream.git", env=env)
    git(repo, "config", "vorl.remote", "upstream", env=env)
    assert vorl("remote", cwd=repo).out == "upstream https://other.example/up/stream\n"

    # the branch's own remote wins over vorl.remote
    git(repo, "config", "branch.main.remote", "origin", env=env)
    assert vorl("remote", cwd=repo).out == "origin https://forge.example/team/tool\n"

    # a detached HEAD has no branch remote: vorl.remote applies again
    git(repo, "checkout", "--detach", env=env)
    assert vorl("remote", cwd=repo).out == "upstream https://other.example/up/stream\n"
    git(repo, "config", "--unset", "vorl.remote", env=env)
    assert vorl("remote", cwd=repo).out == "origin https://forge.example/team/tool\n"


def test_only_the_branch_checked_out_chooses_its_remote(vorl, git_repo, env):
    repo = git_repo("https://forge.example/team/tool.git")
    git(repo, "remote", "add", "upstream", "https://other.example/up/stream.git", env=env)
    git(repo, "commit", "-q", "--allow-empty", "-m", "start", env=env)
    git(repo, "branch", "feature", env=env)
    git(repo, "config", "branch.main.remote", "origin", env=env)
    git(repo, "config", "branch.feature.remote", "upstream", env=env)
    assert vorl("remote", cwd=repo).out == "origin https://forge.example/team/tool\n"
    git(repo, "checkout", "-q", "feature", env=env)
    assert vorl("remote", cwd=repo).out == "upstream https://other.example/up/stream\n"
    # a branch remote that names the fallback chooses nothing of its own
    git(repo, "config", "vorl.remote", "upstream", env=env)
    git(repo, "checkout", "-q", "main", env=env)
    git(repo, "config", "branch.main.remote", "upstream", env=env)
    assert vorl("remote", cwd=repo).out == "upstream https://other.example/up/stream\n"


@pytest.mark.parametrize("scheme", ["", "file://"])
def test_a_local_path_is_not_a_forge(vorl, git_repo, tmp_path, scheme):
    origin = tmp_path / "x" / "tool"
    repo = git_repo(f"{scheme}{origin}")
    result = vorl("remote", "show", cwd=repo)
    assert (result.code, result.out) == (1, "")
    assert result.err == f"Error: remote origin ({scheme}{origin}) is not the address of a forge\n"
