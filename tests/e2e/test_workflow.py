"""`vorl workflow init`: copying a named workflow's files from the workflow source repository
into .forgejo/workflows, and completing workflow names from the source's contents.

The built-in source URL is pointed at a local bare repository by git's url.<base>.insteadOf in
the test's HOME, so the product clones it unchanged; the forge double serves the same files
through the contents endpoint for completion."""
import os
import re
import stat
import subprocess

import pytest

from forge.harness import git

SOURCE_URL = "https://codeberg.org/vorl/workflows"
SOURCE_HOST = "codeberg.org"
WF = ".forgejo/workflows"


class Symlink(str):
    """A file of the source repository that is a symbolic link to this target."""


def yaml(job):
    return f"on: [push]\njobs:\n  {job}:\n    runs-on: docker\n    steps:\n      - run: make {job}\n"


FILES = {
    "README.md": "# workflows\n",
    f"{WF}/deploy-build.yaml": yaml("build"),
    f"{WF}/deploy-test.yaml": yaml("test"),
    f"{WF}/deploy-ci-test.yaml": yaml("ci-test"),
    f"{WF}/lint-ci.yaml": yaml("lint"),
    # never a workflow file, never a workflow name
    f"{WF}/deploy.yaml": yaml("plain"),
    f"{WF}/-x.yaml": yaml("x"),
    f"{WF}/x-.yaml": yaml("x"),
    f"{WF}/x-y.yml": yaml("x"),
    f"{WF}/X-y.YAML": yaml("x"),
    f"{WF}/dirs-x.yaml/inner-y.yaml": yaml("inner"),  # a directory, whatever its name
}
V2 = {
    f"{WF}/deploy-build.yaml": yaml("build-v2"),
    f"{WF}/deploy-extra.yaml": yaml("extra"),
    f"{WF}/release-tag.yaml": yaml("release"),
}


class WorkflowSource:
    """A workflow source: a local bare repository behind its https address (the built-in one
    unless given), and the same files in the forge double."""

    def __init__(self, forge, env, root, address=SOURCE_URL):
        self.forge, self.env, self.address = forge, env, address
        self.host, self.owner, self.name = address.removeprefix("https://").split("/")
        self.root = os.path.join(root, f"{self.host}-{self.owner}-{self.name}")
        os.makedirs(self.root, exist_ok=True)
        self.bare = os.path.join(self.root, "source.git")
        self.url = None

    def publish(self, files=FILES, branches=None):
        branches = branches or {}
        work = os.path.join(self.root, "source-work")
        subprocess.run(["rm", "-rf", work, self.bare], check=True)
        git(self.env, self.root, "init", "-q", "-b", "main", work)
        self._commit(work, files, "main")
        for branch, branch_files in branches.items():
            git(self.env, work, "checkout", "-q", "--orphan", branch)
            git(self.env, work, "rm", "-rq", "--cached", ".")
            subprocess.run(["git", "clean", "-fdxq"], cwd=work, env=self.env, check=True)
            self._commit(work, branch_files, branch)
        git(self.env, work, "checkout", "-q", "main")
        git(self.env, self.root, "clone", "-q", "--bare", work, self.bare)
        self.point_at("file://" + self.bare)
        plain = lambda fs: {p: t for p, t in fs.items() if not isinstance(t, Symlink)}  # noqa: E731
        self.forge.state.host(self.host).add_repo(
            self.owner, self.name, files=plain(files),
            branches={b: plain(f) for b, f in branches.items()})

    def point_at(self, url):
        if self.url:
            git(self.env, self.root, "config", "--global", "--remove-section", f"url.{self.url}")
        git(self.env, self.root, "config", "--global", f"url.{url}.insteadOf", self.address)
        self.url = url

    def _commit(self, work, files, message):
        for path, text in files.items():
            full = os.path.join(work, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            if isinstance(text, Symlink):
                os.symlink(str(text), full)
            else:
                with open(full, "w") as f:
                    f.write(text)
        git(self.env, work, "add", "-A")
        git(self.env, work, "commit", "-q", "-m", message)


@pytest.fixture
def source(forge, env, tmp_path):
    s = WorkflowSource(forge, env, str(tmp_path))
    s.publish()
    return s


@pytest.fixture
def project(git_repo):
    """A project working tree whose top is a real path, as git reports it."""
    return os.path.realpath(git_repo())


@pytest.fixture(autouse=True)
def no_clone_left(env):
    """No run leaves a clone (or anything else) in the temporary directory."""
    yield
    assert os.listdir(env["TMPDIR"]) == []


def workflow_files(project):
    d = os.path.join(project, WF)
    return sorted(os.listdir(d)) if os.path.isdir(d) else []


def read(project, name):
    with open(os.path.join(project, WF, name)) as f:
        return f.read()


def write(project, name, text):
    os.makedirs(os.path.join(project, WF), exist_ok=True)
    with open(os.path.join(project, WF, name), "w") as f:
        f.write(text)


def commit_targets(env, project, files):
    for name, text in files.items():
        write(project, name, text)
    git(env, project, "add", WF)
    git(env, project, "commit", "-q", "-m", "workflows")


# ---- init -----------------------------------------------------------------------------------

@pytest.mark.parametrize("subdir", ["", "src/deep"])
def test_init_writes_the_workflows_files_in_name_order(forge, vorl, source, project, subdir):
    cwd = os.path.join(project, subdir)
    os.makedirs(cwd, exist_ok=True)
    result = vorl("workflow", "init", "deploy", cwd=cwd)
    assert (result.code, result.out, result.err) == (
        0, f"wrote {WF}/deploy-build.yaml\nwrote {WF}/deploy-test.yaml\n", "")
    assert workflow_files(project) == ["deploy-build.yaml", "deploy-test.yaml"]
    assert read(project, "deploy-build.yaml") == yaml("build")
    assert read(project, "deploy-test.yaml") == yaml("test")
    mode = os.stat(os.path.join(project, WF, "deploy-build.yaml")).st_mode
    assert stat.S_IMODE(mode) == 0o600
    assert stat.S_IMODE(os.stat(os.path.join(project, WF)).st_mode) == 0o755
    assert not os.path.exists(os.path.join(cwd, ".forgejo")) or subdir == ""
    assert forge.requests == [], "init needs no API request"


def test_a_workflow_name_with_a_dash(vorl, source, project):
    result = vorl("workflow", "init", "deploy-ci", cwd=project)
    assert (result.code, result.out) == (0, f"wrote {WF}/deploy-ci-test.yaml\n")
    assert workflow_files(project) == ["deploy-ci-test.yaml"]


@pytest.mark.parametrize("name", ["lint-ci", "nope", "deploy-build", "dirs", "X", "x"])
def test_a_name_without_files_lists_the_available_workflows(vorl, source, project, name):
    result = vorl("workflow", "init", name, cwd=project)
    assert (result.code, result.out, result.err) == (
        1, "", f'Error: no files match workflow "{name}" in {SOURCE_URL}; '
               "available: deploy, deploy-ci, lint\n")
    assert workflow_files(project) == []


def test_ref_takes_the_files_of_that_branch(vorl, source, project):
    source.publish(FILES, {"v2": V2})
    result = vorl("workflow", "init", "--ref", "v2", "deploy", cwd=project)
    assert (result.code, result.out, result.err) == (
        0, f"wrote {WF}/deploy-build.yaml\nwrote {WF}/deploy-extra.yaml\n", "")
    assert read(project, "deploy-build.yaml") == yaml("build-v2")


def test_the_default_branch_is_whatever_the_source_has_checked_out(env, vorl, source, project):
    source.publish(FILES, {"stable": V2})
    git(env, source.bare, "symbolic-ref", "HEAD", "refs/heads/stable")
    result = vorl("workflow", "init", "release", cwd=project)
    assert (result.code, result.out) == (0, f"wrote {WF}/release-tag.yaml\n")


def test_committed_unchanged_targets_are_overwritten(env, vorl, source, project):
    commit_targets(env, project, {"deploy-build.yaml": "old build\n", "deploy-test.yaml": "old\n"})
    result = vorl("workflow", "init", "deploy", cwd=project)
    assert (result.code, result.err) == (0, "")
    assert read(project, "deploy-build.yaml") == yaml("build")
    assert read(project, "deploy-test.yaml") == yaml("test")


def edited(env, project):
    write(project, "deploy-build.yaml", "my edit\n")


def staged(env, project):
    write(project, "deploy-build.yaml", "my edit\n")
    git(env, project, "add", WF)


@pytest.mark.parametrize("change", [edited, staged])
def test_local_changes_block_everything_unless_forced(env, vorl, source, project, change):
    commit_targets(env, project, {"deploy-build.yaml": "old build\n"})
    change(env, project)
    write(project, "deploy-test.yaml", "untracked\n")
    before = {n: read(project, n) for n in workflow_files(project)}
    result = vorl("workflow", "init", "deploy", cwd=os.path.join(project, ".forgejo"))
    assert (result.code, result.out, result.err) == (
        1, "", "Error: refusing to overwrite (file exists with local changes, or is untracked); "
               f"pass --force to override:\n  {WF}/deploy-build.yaml\n  {WF}/deploy-test.yaml\n")
    assert {n: read(project, n) for n in workflow_files(project)} == before

    forced = vorl("workflow", "init", "--force", "deploy", cwd=project)
    assert (forced.code, forced.out) == (
        0, f"wrote {WF}/deploy-build.yaml\nwrote {WF}/deploy-test.yaml\n")
    assert read(project, "deploy-build.yaml") == yaml("build")
    assert read(project, "deploy-test.yaml") == yaml("test")


def test_a_failed_rename_reports_what_was_already_written(vorl, source, project):
    three = {f"{WF}/three-{v}.yaml": yaml(v) for v in "abc"}
    source.publish({**FILES, **three})
    blocker = os.path.join(project, WF, "three-b.yaml")
    os.makedirs(blocker)
    write(project, "three-b.yaml/keep", "x\n")
    result = vorl("workflow", "init", "--force", "three", cwd=project)
    assert (result.code, result.out, result.err) == (
        1, "", f"partial success: wrote {WF}/three-a.yaml\n"
               f"Error: renaming to {blocker}: Is a directory\n")
    assert workflow_files(project) == ["three-a.yaml", "three-b.yaml"]
    assert read(project, "three-a.yaml") == yaml("a")
    assert os.listdir(blocker) == ["keep"]


def test_outside_a_working_tree_nothing_is_fetched(forge, vorl, source, tmp_path):
    source.point_at("file:///nonexistent/source.git")  # a clone or ls-remote would fail otherwise
    plain = tmp_path / "plain"
    plain.mkdir()
    result = vorl("workflow", "init", "deploy", cwd=plain, env={"GIT_CEILING_DIRECTORIES": str(tmp_path)})
    assert result.code == 1
    assert result.err.startswith("Error: not in a git working tree: "), result.err
    assert forge.requests == []
    assert not (plain / ".forgejo").exists()


def long_variant():
    return "v" * 240


FAILURES = [
    # (what the source or the project looks like, the run's extra arguments, stderr pattern)
    ("missing-source", [], re.escape(
        f"Error: resolving default branch of {SOURCE_URL}: git ls-remote: ") + r"exit status \d+\n"),
    ("no-such-ref", ["--ref", "nope"],
     r"(?s)(warning|fatal): .*nope.*\n" + re.escape(f"Error: git clone {SOURCE_URL}: ")
     + r"exit status \d+\n"),
    ("no-temporary-directory", [],
     r"Error: mkdir /nonexistent/tmp/vorl-clone-\w{6}: No such file or directory\n"),
    ("no-workflow-dir", [],
     r"Error: reading /\S+/vorl-clone-\w+/\.forgejo/workflows: No such file or directory\n"),
    ("forgejo-is-a-file", [],
     r"Error: creating (?P<top>/\S+)/\.forgejo/workflows: mkdir (?P=top)/\.forgejo: "
     r"Not a directory\n"),
    ("dangling-link", [],
     r"Error: reading (?P<src>/\S+/vorl-clone-\w+/\.forgejo/workflows/broken-link\.yaml): "
     r"open (?P=src): No such file or directory\n"),
    ("name-too-long", [],
     r"Error: creating temp file: open /\S+/\.forgejo/workflows/\.long-v+\.yaml\.vorl-X{6}\.tmp: "
     r"File name too long\n"),
]


@pytest.mark.parametrize("case,extra,pattern", FAILURES, ids=[f[0] for f in FAILURES])
def test_failures_write_nothing(vorl, source, project, case, extra, pattern):
    name, run_env = "deploy", None
    if case == "missing-source":
        source.point_at("file:///nonexistent/source.git")
    elif case == "no-temporary-directory":
        run_env = {"TMPDIR": "/nonexistent/tmp"}
    elif case == "no-workflow-dir":
        source.publish({"README.md": "# empty\n"})
    elif case == "forgejo-is-a-file":
        with open(os.path.join(project, ".forgejo"), "w") as f:
            f.write("not a directory\n")
    elif case == "dangling-link":
        name = "broken"
        source.publish({**FILES, f"{WF}/broken-a.yaml": yaml("a"),
                        f"{WF}/broken-link.yaml": Symlink("missing-target.yaml")})
    elif case == "name-too-long":
        name = "long"
        source.publish({**FILES, f"{WF}/long-a.yaml": yaml("a"),
                        f"{WF}/long-{long_variant()}.yaml": yaml("long")})
    result = vorl("workflow", "init", *extra, name, cwd=project, env=run_env)
    assert (result.code, result.out) == (1, "")
    assert re.fullmatch(pattern, result.err), result.err
    assert workflow_files(project) == []


# ---- choosing the source -------------------------------------------------------------------

FLAG_URL = "https://git.example.org/team/flag-workflows"
REPO_URL = "https://git.example.org/team/repo-workflows"
GLOBAL_URL = "https://forge.example.com/ops/global-workflows"
SOURCE_KEY = "vorl.workflowSource"


def which(label):
    """Files that tell which source they came from: workflow "which", variant `label`."""
    return {**FILES, f"{WF}/which-{label}.yaml": yaml(label)}


@pytest.fixture
def sources(forge, env, tmp_path, source):
    """The built-in source and three of one's own, each with a "which" workflow naming it."""
    source.publish(which("builtin"))
    own = {}
    for label, address in [("flag", FLAG_URL), ("repo", REPO_URL), ("global", GLOBAL_URL)]:
        own[label] = WorkflowSource(forge, env, str(tmp_path), address)
        own[label].publish(which(label))
    return own


@pytest.mark.parametrize("flag,repo_key,global_key,used", [
    (True, True, True, "flag"),
    (True, False, False, "flag"),
    (False, True, True, "repo"),
    (False, False, True, "global"),
    (False, False, False, "builtin"),
])
def test_the_flag_wins_then_the_repositorys_key_then_the_global_one(env, forge, vorl, sources, project,
                                                                      flag, repo_key, global_key, used):
    if repo_key:
        git(env, project, "config", SOURCE_KEY, REPO_URL)
    if global_key:
        git(env, project, "config", "--global", SOURCE_KEY, GLOBAL_URL)
    result = vorl("workflow", "init", *(["--from", FLAG_URL] if flag else []), "which", cwd=project)
    assert (result.code, result.out, result.err) == (0, f"wrote {WF}/which-{used}.yaml\n", "")
    assert read(project, f"which-{used}.yaml") == yaml(used)
    assert forge.requests == []


def test_help_names_the_built_in_source_the_flag_and_the_key(vorl):
    result = vorl("workflow", "init", "--help")
    assert result.code == 0
    assert SOURCE_URL in result.out and "--from" in result.out and SOURCE_KEY in result.out
    assert f"Copy workflow files from {SOURCE_URL}" in vorl("workflow", "--help").out


def test_messages_name_the_source_in_use(env, vorl, sources, project):
    git(env, project, "config", SOURCE_KEY, REPO_URL)
    result = vorl("workflow", "init", "nope", cwd=project)
    assert (result.code, result.out, result.err) == (
        1, "", f'Error: no files match workflow "nope" in {REPO_URL}; available: deploy, deploy-ci, lint, which\n')

    sources["flag"].point_at("file:///nonexistent/source.git")
    result = vorl("workflow", "init", "--from", FLAG_URL, "deploy", cwd=project)
    assert result.code == 1
    assert re.fullmatch(re.escape(f"Error: resolving default branch of {FLAG_URL}: git ls-remote: ")
                        + r"exit status \d+\n", result.err), result.err
    assert workflow_files(project) == []


REFUSED = [
    # (address, why): each would reach a working source if it were tried
    ("http://git.example.org/team/flag-workflows", "not https"),
    ("file://{bare}", "not https"),
    ("ext::sh -c touch% {marker}", "not https"),
    ("git@git.example.org:team/flag-workflows", "not https"),
    ("https://git.example.org/flag-workflows", "no owner and repository in the path"),
    ("https://alice:secret@git.example.org/team/flag-workflows", "user information in the address"),
]


@pytest.mark.parametrize("origin", ["--from", SOURCE_KEY, f"global {SOURCE_KEY}"])
@pytest.mark.parametrize("address,why", REFUSED, ids=["http", "file", "ext", "scp", "no-owner", "userinfo"])
def test_an_address_other_than_https_is_refused_before_anything_is_fetched(env, forge, vorl, sources, project,
                                                                           tmp_path, origin, address, why):
    marker = tmp_path / "ext-ran"
    address = address.format(bare=sources["flag"].bare, marker=marker)
    for plain in ("http://git.example.org/team/flag-workflows", "git@git.example.org:team/flag-workflows",
                  "https://git.example.org/flag-workflows"):
        git(env, project, "config", "--global", f"url.{sources['flag'].url}.insteadOf", plain)
    args = ["workflow", "init", "which"]
    if origin == "--from":
        args[2:2] = ["--from", address]
    else:
        git(env, project, "config", *(["--global"] if origin.startswith("global") else []), SOURCE_KEY, address)
    result = vorl(*args, cwd=project, env={"GIT_ALLOW_PROTOCOL": "ext:file:https"})
    key = origin.removeprefix("global ")
    assert (result.code, result.out, result.err) == (
        1, "", f'Error: {key} "{address}": {why}; a workflow source is an https repository address '
               "(https://host/owner/name)\n")
    assert workflow_files(project) == []
    assert not marker.exists()
    assert forge.requests == []


# ---- completion -----------------------------------------------------------------------------

def completion_requests(forge):
    return [(r.method, r.api_path + (f"?{r.raw_query}" if r.raw_query else ""))
            for r in forge.requests_for(method="GET", host=SOURCE_HOST)]


@pytest.mark.parametrize("args,want,query", [
    (["de"], ["deploy", "deploy-ci"], ""),
    ([""], ["deploy", "deploy-ci", "lint"], ""),
    (["deploy-"], ["deploy-ci"], ""),
    (["D"], [], ""),  # case-sensitive
    (["--ref", "v2", ""], ["deploy", "release"], "?ref=v2"),
])
def test_completing_the_name_offers_the_sources_workflows(forge, vorl, source, project, args,
                                                         want, query):
    source.publish(FILES, {"v2": V2})
    result = vorl("__completeNoDesc", "workflow", "init", *args, cwd=project)
    assert (result.code, result.out, result.err) == (0, "".join(w + "\n" for w in want) + ":4\n", "")
    assert completion_requests(forge) == [
        ("GET", f"/repos/vorl/workflows/contents/.forgejo/workflows{query}")]


def test_completion_after_the_name_offers_nothing(forge, vorl, source, project):
    result = vorl("__completeNoDesc", "workflow", "init", "deploy", "", cwd=project)
    assert (result.code, result.out) == (0, ":4\n")
    assert forge.requests == []


def test_completion_failure_offers_nothing(forge, vorl, source, project):
    forge.state.host(SOURCE_HOST).repos.clear()
    result = vorl("__completeNoDesc", "workflow", "init", "de", cwd=project)
    assert (result.code, result.out, result.err) == (0, ":1\n", "")


@pytest.mark.parametrize("how", ["--from", SOURCE_KEY])
def test_completion_reads_the_chosen_source(env, forge, vorl, sources, project, how):
    args = ["__completeNoDesc", "workflow", "init"]
    if how == "--from":
        git(env, project, "config", SOURCE_KEY, REPO_URL)  # the flag still wins
        args += ["--from", FLAG_URL]
    else:
        git(env, project, "config", "--global", SOURCE_KEY, FLAG_URL)
    result = vorl(*args, "w", cwd=project)
    assert (result.code, result.out, result.err) == (0, "which\n:4\n", "")
    assert [(r.host, r.api_path) for r in forge.requests_for(method="GET")] == [
        ("git.example.org", "/repos/team/flag-workflows/contents/.forgejo/workflows")]


def test_completion_from_a_refused_source_asks_nothing(env, forge, vorl, sources, project):
    git(env, project, "config", SOURCE_KEY, "http://git.example.org/team/flag-workflows")
    result = vorl("__completeNoDesc", "workflow", "init", "w", cwd=project)
    assert (result.code, result.out, result.err) == (0, ":1\n", "")
    assert forge.requests == []
