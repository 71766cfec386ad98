"""`vorl release`: listing and showing releases, creating them with their files, uploading and
downloading files (streamed, with a progress bar on a terminal) and deleting releases."""
import json
import os
import re
import signal
import subprocess
import time

import pytest

from command_helpers import json_body, sent, shell_editor
from forge.harness import vorl_binary
from terminal import run_on_terminal

RELEASES = "/repos/team/tool/releases"
V1_URL = "https://forge.example/team/tool/releases/tag/v1.0"
V2_URL = "https://forge.example/team/tool/releases/tag/v2.0"


def api_sent(forge):
    """The API requests so far (download pages left out)."""
    return [r for r in sent_all(forge) if r[1] is not None]


def sent_all(forge):
    return [(r.method, r.api_path + (f"?{r.raw_query}" if r.raw_query else "") if r.api_path else None, r.body)
            for r in forge.requests]


def v1(tool):
    return tool.release_by_tag("v1.0")


def leftovers(directory):
    return sorted(p for p in os.listdir(directory) if p.endswith(".part"))


# ---- list -----------------------------------------------------------------------------------

def test_list_shows_tag_title_kind_and_age(forge, vorl, repo):
    result = vorl("release", "list", cwd=repo)
    assert result.code == 0, result.err
    lines = result.out.splitlines()
    assert re.fullmatch(r"v1\.0  First release  Latest       \d+ (year|month)s? ago", lines[0]), lines
    assert re.fullmatch(r"v0\.9  Preview        Pre-release  \d+ (year|month)s? ago", lines[1]), lines
    assert len(lines) == 2
    assert sent(forge) == [("GET", RELEASES + "?limit=30&page=1", b"")]


def test_list_pages_up_to_the_limit(forge, vorl, repo, tool):
    store = forge.store()
    for i in range(60):
        store.add_release(tool, f"b{i:02d}", created_at=f"2025-01-01T00:{i:02d}:00Z")
    result = vorl("release", "list", "--limit", "55", cwd=repo)
    assert len(result.out.splitlines()) == 55
    assert sent(forge) == [("GET", RELEASES + "?limit=50&page=1", b""), ("GET", RELEASES + "?limit=50&page=2", b"")]
    assert len(json.loads(vorl("--json", "release", "list", "--limit", "55", cwd=repo).out)) == 55


@pytest.mark.parametrize("flags, query, tags", [
    (["--drafts"], "draft=true&limit=30&page=1", ["v2.0-rc"]),
    (["--prereleases"], "limit=30&page=1&pre-release=true", ["v0.9"]),
])
def test_list_filters(forge, vorl, repo, tool, flags, query, tags):
    forge.store().add_release(tool, "v2.0-rc", draft=True)
    result = vorl("release", "list", *flags, cwd=repo)
    assert [line.split()[0] for line in result.out.splitlines()] == tags
    assert sent(forge) == [("GET", f"{RELEASES}?{query}", b"")]


def test_list_empty_and_json(forge, vorl, repo, tool):
    as_json = json.loads(vorl("--json", "release", "list", cwd=repo).out)
    assert [r["tag_name"] for r in as_json] == ["v1.0", "v0.9"]
    tool.releases.clear()
    result = vorl("release", "list", cwd=repo)
    assert (result.code, result.out, result.err) == (0, "", "No releases.\n")


@pytest.mark.parametrize("value", ["tool", "team/", "/tool", "team/tool/x", "../tool", "team/..", "./tool", "team/a b"])
def test_repo_flag_is_checked_before_anything_is_sent(forge, vorl, repo, value):
    result = vorl("release", "list", "--repo", value, cwd=repo)
    assert (result.code, result.out) == (1, "")
    assert result.err == f'Error: invalid --repo "{value}": expected [HOST/]OWNER/NAME\n'
    assert forge.requests == []


def test_repo_flag_outside_a_repository(forge, vorl, outside, registered):
    result = vorl("release", "view", "v0.9", "--repo", "team/tool", cwd=outside)
    assert result.code == 0, result.err
    assert result.out.startswith("# Preview\n")
    assert sent(forge) == [("GET", RELEASES + "/tags/v0.9", b"")]


# ---- view -----------------------------------------------------------------------------------

def test_view_shows_fields_notes_and_files(forge, vorl, repo):
    result = vorl("release", "view", "v1.0", cwd=repo)
    assert result.code == 0, result.err
    head, files = result.out.split("\nFiles:\n")
    assert re.fullmatch(
        r"# First release\n\n\| Field \| Value \|\n\|-------\|-------\|\n\| Tag \| v1\.0 \|\n"
        r"\| Author \| alice \|\n\| Published \| 2024-03-01 10:00 \(\d+ \w+ ago\) \|\n\| Target \| main \|\n"
        r"\n---\n\nThe first release\.\n\n\* sync\n\* config\n", head), head
    assert files == (
        "  checksums.txt    26 B  0 downloads  "
        "https://forge.example/team/tool/releases/download/v1.0/checksums.txt\n"
        "  tool-1.0.tar.gz  17 B  3 downloads  "
        "https://forge.example/team/tool/releases/download/v1.0/tool-1.0.tar.gz\n")


@pytest.mark.parametrize("draft, prerelease, kind, published", [
    (True, False, "Draft", False),
    (True, True, "Draft", False),  # not published yet, whatever it will be
    (False, True, "Pre-release", True),
])
def test_drafts_say_so_and_were_never_published(forge, vorl, repo, tool, draft, prerelease, kind, published):
    # The server gives a draft the time it was made as its publishing time.
    forge.store().add_release(tool, "v2.0-rc", name="RC", draft=draft, prerelease=prerelease)
    view = vorl("release", "view", "v2.0-rc", cwd=repo)
    assert view.code == 0, view.err
    assert f"| Kind | {kind} |\n" in view.out
    assert ("| Published |" in view.out) == published
    listed = vorl("release", "list", "--drafts" if draft else "--prereleases", cwd=repo)
    row = next(line.split("  ") for line in listed.out.splitlines() if line.startswith("v2.0-rc"))
    cells = [cell.strip() for cell in row if cell.strip()]
    assert cells[2] == kind and (cells[3] != "-") == published, cells


def test_view_defaults_to_the_latest_and_json_is_the_answer(forge, vorl, repo):
    result = vorl("--json", "release", "view", cwd=repo)
    assert json.loads(result.out)["tag_name"] == "v1.0"
    assert sent(forge) == [("GET", RELEASES + "/latest", b"")]


@pytest.mark.parametrize("args, error", [
    (["release", "view", "v9"], "release v9 not found"),
    (["release", "download", "v9"], "release v9 not found"),
    (["release", "upload", "v9", "/dev/null#x"], None),
    (["release", "delete", "v9", "-y"], "release v9 not found"),
])
def test_unknown_tag(forge, vorl, repo, tmp_path, args, error):
    if error is None:  # upload opens its files first: give it a real one
        (tmp_path / "f").write_text("x")
        args = ["release", "upload", "v9", str(tmp_path / "f")]
        error = "release v9 not found"
    result = vorl(*args, cwd=repo)
    assert (result.code, result.out, result.err) == (1, "", f"Error: {error}\n")


def test_view_web_opens_the_release_page(forge, vorl, repo, browser):
    env, record = browser
    result = vorl("release", "view", "--web", cwd=repo, env=env)
    assert result.code == 0, result.err
    assert record.read_text() == "--new-tab\n" + V1_URL + "\n"


# ---- create ---------------------------------------------------------------------------------

def created_body(**members):
    return json_body(draft=False, prerelease=False, **members)


def test_create_with_notes_flag_and_files(forge, vorl, repo, tool, tmp_path):
    (tmp_path / "a.bin").write_bytes(b"abc")
    (tmp_path / "b.txt").write_text("hello\n")
    result = vorl("release", "create", "v2.0", str(tmp_path / "a.bin"), f"{tmp_path / 'b.txt'}#notes.txt",
                  "--title", "Two", "--notes", "What changed", "--target", "main", cwd=repo)
    assert result.code == 0, result.err
    assert result.out == ("Created release v2.0 as a draft: https://forge.example/team/tool/releases/tag/v2.0\n"
                          "Uploaded a.bin (3 B)\nUploaded notes.txt (6 B)\n"
                          "Published release v2.0: https://forge.example/team/tool/releases/tag/v2.0\n")
    assert result.err == ""  # no progress bar: standard error is not a terminal
    requests = sent(forge)
    # A draft first, its files, then published: never a published release without its files.
    assert requests[0] == ("POST", RELEASES, json_body(body="What changed", draft=True, name="Two",
                                                      prerelease=False, tag_name="v2.0", target_commitish="main"))
    assert [r[:2] for r in requests[1:3]] == [("POST", f"{RELEASES}/3/assets?name=a.bin"),
                                              ("POST", f"{RELEASES}/3/assets?name=notes.txt")]
    assert requests[3:] == [("PATCH", f"{RELEASES}/3", json_body(draft=False))]
    rel = tool.release_by_tag("v2.0")
    assert [(a.name, a.data) for a in rel.sorted_assets()] == [("a.bin", b"abc"), ("notes.txt", b"hello\n")]
    assert not rel.draft and "v2.0" in tool.tags


def test_create_and_upload_print_the_servers_records_under_json(forge, vorl, repo, tmp_path):
    (tmp_path / "a.bin").write_bytes(b"abc")
    created = vorl("--json", "release", "create", "v2.0", str(tmp_path / "a.bin"), "--notes", "n", cwd=repo)
    assert created.code == 0, created.err
    record = json.loads(created.out)  # nothing but the release, with the file just uploaded
    assert (record["tag_name"], [(a["name"], a["size"]) for a in record["assets"]]) == ("v2.0", [("a.bin", 3)])
    (tmp_path / "b.txt").write_text("hello\n")
    uploaded = vorl("release", "upload", "v2.0", str(tmp_path / "b.txt"), "--json", "--jq", ".[].name", cwd=repo)
    assert (uploaded.code, uploaded.out) == (0, "b.txt\n")


@pytest.mark.parametrize("how", ["file", "stdin"])
def test_create_notes_from_a_file_or_standard_input(forge, vorl, repo, tmp_path, how):
    notes = tmp_path / "notes.md"
    notes.write_text("From a file\n")
    args = ["--notes-file", str(notes)] if how == "file" else ["--notes-file", "-"]
    result = vorl("release", "create", "v2.0", "--draft", "--prerelease", *args, cwd=repo,
                  input="From a file\n" if how == "stdin" else None)
    assert result.code == 0, result.err
    assert sent(forge) == [("POST", RELEASES, json_body(body="From a file\n", draft=True, prerelease=True,
                                                         tag_name="v2.0"))]


def test_create_notes_in_the_editor_on_a_terminal(forge, env, repo, tmp_path):
    editor = shell_editor(tmp_path, 'printf "Typed notes\\n" > "$1"\n')
    run = run_on_terminal(env, ["release", "create", "v2.0"], repo, extra_env=dict(editor, VISUAL=None))
    assert run.code == 0, run.err
    assert sent(forge) == [("POST", RELEASES, created_body(body="Typed notes", tag_name="v2.0"))]
    # An empty result is allowed: the release has no notes.
    forge.clear_log()
    empty = shell_editor(tmp_path, ': > "$1"\n')
    run = run_on_terminal(env, ["release", "create", "v2.1"], repo, extra_env=dict(empty, VISUAL=None))
    assert run.code == 0, run.err
    assert sent(forge) == [("POST", RELEASES, created_body(tag_name="v2.1"))]
    assert leftovers(env["TMPDIR"]) == [] and os.listdir(env["TMPDIR"]) == []


def test_create_piped_without_notes_sends_none(forge, vorl, repo):
    result = vorl("release", "create", "v2.0", cwd=repo)
    assert result.code == 0, result.err
    assert sent(forge) == [("POST", RELEASES, created_body(tag_name="v2.0"))]


@pytest.mark.parametrize("files, error", [
    (["missing.bin"], "open missing.bin: No such file or directory"),
    (["."], ".: is a directory"),
    (["a.bin", "sub/a.bin"], 'two files named "a.bin"'),
    (["a.bin#"], 'invalid file "a.bin#": expected PATH or PATH#NAME'),
])
def test_create_refuses_bad_files_before_anything_is_sent(forge, vorl, repo, files, error):
    (repo / "a.bin").write_text("x")
    (repo / "sub").mkdir()
    (repo / "sub" / "a.bin").write_text("y")
    result = vorl("release", "create", "v2.0", *files, cwd=repo)
    assert (result.code, result.out, result.err) == (1, "", f"Error: {error}\n")
    assert forge.requests == []


def test_create_upload_failure_says_what_exists(forge, vorl, repo, tool, tmp_path):
    for name in ("one.bin", "two.bin"):
        (tmp_path / name).write_text(name)
    forge.fault("error", method="POST", path=f"{RELEASES}/3/assets", query={"name": "two.bin"}, status=500,
                message="disk quota exceeded")
    result = vorl("release", "create", "v2.0", str(tmp_path / "one.bin"), str(tmp_path / "two.bin"), cwd=repo)
    assert result.code == 1
    assert result.out == ("Created release v2.0 as a draft: https://forge.example/team/tool/releases/tag/v2.0\n"
                          "Uploaded one.bin (7 B)\n")
    two = str(tmp_path / "two.bin")
    assert result.err == ("Error: uploading two.bin: 500 Internal Server Error: disk quota exceeded; release v2.0 "
                          f"is kept as a draft with 1 of 2 files: vorl release upload v2.0 {two} then "
                          "vorl release edit v2.0 --draft=false / vorl release delete v2.0\n")
    rel = tool.release_by_tag("v2.0")
    assert rel.draft and [a.name for a in rel.assets] == ["one.bin"]
    assert not any(r[0] == "PATCH" for r in sent(forge))
    # Listed as a draft, never as the latest release; the two commands of the message finish it.
    assert [line.split()[:3] for line in vorl("release", "list", cwd=repo).out.splitlines()][0][:2] == ["v2.0", "Draft"]
    assert vorl("release", "upload", "v2.0", two, cwd=repo).code == 0
    published = vorl("release", "edit", "v2.0", "--draft=false", cwd=repo)
    assert (published.code, published.out) == (0, f"Published release v2.0: {V2_URL}\n")
    assert not rel.draft and [a.name for a in rel.sorted_assets()] == ["one.bin", "two.bin"]


def test_create_publishing_failure_keeps_the_complete_draft(forge, vorl, repo, tool, tmp_path):
    (tmp_path / "one.bin").write_text("one")
    forge.fault("error", method="PATCH", path=f"{RELEASES}/3", status=500, message="boom")
    result = vorl("release", "create", "v2.0", str(tmp_path / "one.bin"), "--title", "Two", cwd=repo)
    assert result.code == 1
    assert result.err == ("Error: publishing release v2.0: 500 Internal Server Error: boom; release v2.0 is kept as "
                          "a draft with 1 of 1 file: vorl release edit v2.0 --draft=false / vorl release delete v2.0\n")
    assert tool.release_by_tag("v2.0").draft


def test_create_with_draft_asked_stays_a_draft(forge, vorl, repo, tool, tmp_path):
    (tmp_path / "one.bin").write_text("one")
    result = vorl("release", "create", "v2.0", str(tmp_path / "one.bin"), "--draft", cwd=repo)
    assert result.code == 0, result.err
    assert [r[0] for r in sent(forge)] == ["POST", "POST"]
    assert tool.release_by_tag("v2.0").draft


def test_create_interrupted_keeps_the_draft_and_says_how_to_finish(forge, env, repo, tool, tmp_path):
    for name in ("one.bin", "two.bin"):
        (tmp_path / name).write_bytes(os.urandom(64 * 1024))
    fault = forge.fault("stall", method="POST", path=f"{RELEASES}/3/assets", query={"name": "two.bin"})
    proc = subprocess.Popen([vorl_binary(), "release", "create", "v2.0", str(tmp_path / "one.bin"),
                             str(tmp_path / "two.bin")], cwd=repo, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 20
    while fault.hits == 0 and time.monotonic() < deadline:
        time.sleep(0.05)
    assert fault.hits == 1, "the second upload never started"
    proc.send_signal(signal.SIGINT)
    out, err = proc.communicate(timeout=20)
    fault.release.set()
    assert proc.returncode == -signal.SIGINT
    assert out.decode().endswith("Uploaded one.bin (64.0 KiB)\n")
    assert err.decode() == (f"\nInterrupted: release v2.0 is kept as a draft with 1 of 2 files: vorl release upload "
                            f"v2.0 {tmp_path / 'two.bin'} then vorl release edit v2.0 --draft=false / "
                            "vorl release delete v2.0\n")
    assert tool.release_by_tag("v2.0").draft


@pytest.mark.parametrize("flags, wire, line", [
    (["--title", "Two", "--notes", ""], {"name": "Two", "body": ""}, "Edited release v1.0: " + V1_URL),
    (["--draft"], {"draft": True}, "Edited release v1.0: " + V1_URL),
    (["--prerelease=false", "--notes-file", "-"], {"prerelease": False, "body": "piped\n"},
     "Edited release v1.0: " + V1_URL),
])
def test_edit_sends_only_what_is_given(forge, vorl, repo, flags, wire, line):
    result = vorl("release", "edit", "v1.0", *flags, cwd=repo, input="piped\n")
    assert (result.code, result.out, result.err) == (0, line + "\n", "")
    read, patch = sent(forge)
    assert read[:2] == ("GET", f"{RELEASES}/tags/v1.0")
    assert patch == ("PATCH", f"{RELEASES}/2", json_body(**wire))


@pytest.mark.parametrize("flags, error", [
    ([], "nothing to change: use --title, --notes, --notes-file, --draft or --prerelease"),
    (["--notes", "a", "--notes-file", "b"], "--notes and --notes-file cannot be used together"),
])
def test_edit_refuses_before_anything_is_sent(forge, vorl, repo, flags, error):
    result = vorl("release", "edit", "v1.0", *flags, cwd=repo)
    assert (result.code, result.err) == (1, f"Error: {error}\n")
    assert forge.requests == []


def test_create_of_an_existing_tag_is_the_servers_refusal(forge, vorl, repo):
    result = vorl("release", "create", "v1.0", cwd=repo)
    assert (result.code, result.err) == (1, "Error: 409 Conflict: release tag already exist [tag_name: v1.0]\n")


# ---- upload ---------------------------------------------------------------------------------

def test_upload_streams_a_large_file(forge, vorl, repo, tool, tmp_path):
    data = os.urandom(6 * 1024 * 1024 + 5)
    (tmp_path / "big.bin").write_bytes(data)
    result = vorl("release", "upload", "v1.0", str(tmp_path / "big.bin"), cwd=repo)
    assert (result.code, result.out, result.err) == (0, "Uploaded big.bin (6.0 MiB)\n", "")
    assert [a.data for a in v1(tool).assets if a.name == "big.bin"] == [data]


def test_upload_refuses_a_name_the_release_has(forge, vorl, repo, tool, tmp_path):
    (tmp_path / "checksums.txt").write_text("new sums\n")
    (tmp_path / "other.txt").write_text("o")
    result = vorl("release", "upload", "v1.0", str(tmp_path / "other.txt"), str(tmp_path / "checksums.txt"), cwd=repo)
    assert (result.code, result.out) == (1, "")
    assert result.err == "Error: release v1.0 already has a file named checksums.txt; use --clobber to replace it\n"
    assert sent(forge) == [("GET", RELEASES + "/tags/v1.0", b"")]
    assert sorted(a.name for a in v1(tool).assets) == ["checksums.txt", "tool-1.0.tar.gz"]


def test_upload_clobber_replaces_the_file(forge, vorl, repo, tool, tmp_path):
    (tmp_path / "sums").write_text("new sums\n")
    result = vorl("release", "upload", "v1.0", f"{tmp_path / 'sums'}#checksums.txt", "--clobber", cwd=repo)
    assert result.code == 0, result.err
    assert sorted((a.name, a.data) for a in v1(tool).assets) == [
        ("checksums.txt", b"new sums\n"), ("tool-1.0.tar.gz", b"tool 1.0 archive\n")]
    assert [r[:2] for r in sent(forge)][1:] == [("POST", f"{RELEASES}/2/assets?name=checksums.txt"),
                                                 ("DELETE", f"{RELEASES}/2/assets/2")]


@pytest.mark.parametrize("columns", [100, 60])
def test_upload_progress_bar_on_a_terminal(forge, env, repo, tmp_path, columns):
    (tmp_path / "big.bin").write_bytes(os.urandom(3 * 1024 * 1024))
    (tmp_path / "a-much-longer-file-name-for-the-bar.txt").write_bytes(b"x" * 5000)
    run = run_on_terminal(env, ["release", "upload", "v1.0", str(tmp_path / "big.bin"),
                                str(tmp_path / "a-much-longer-file-name-for-the-bar.txt")], repo, stderr=True,
                          size=(24, columns))
    assert run.code == 0
    shown = run.shown.decode()
    # Redrawn in place: each drawing starts with a carriage return and erases the rest of the line.
    drawings = re.findall(r"\r((?:big\.bin|a-much)[^\r\n]*?)\x1b\[K", shown)
    assert drawings, shown
    assert re.search(r"\[#+\]  3\.0 MiB / 3\.0 MiB", [d for d in drawings if d.startswith("big")][-1]), drawings
    # One bar column for both files; the figures are never cut, the line never wraps.
    assert len({d.index(" [") for d in drawings}) == 1, drawings
    assert all(len(d) < columns and " / " in d for d in drawings), drawings
    # A finished bar gives its line to the done line.
    assert "\r\x1b[KUploaded big.bin (3.0 MiB)\r\n" in shown
    assert shown.endswith("\r\x1b[KUploaded a-much-longer-file-name-for-the-bar.txt (4.9 KiB)\r\n")


@pytest.mark.parametrize("stderr, flags", [(False, []), (True, ["--quiet"])])
def test_no_progress_bar_when_piped_or_quiet(forge, env, repo, tmp_path, stderr, flags):
    (tmp_path / "f.bin").write_bytes(b"x" * 1000)
    run = run_on_terminal(env, ["release", "upload", "v1.0", str(tmp_path / "f.bin"), *flags], repo, stderr=stderr)
    assert run.code == 0
    assert run.shown.replace(b"\r\n", b"\n") == b"Uploaded f.bin (1000 B)\n"
    assert run.err == ""


# ---- download -------------------------------------------------------------------------------

def test_download_all_files_and_patterns(forge, vorl, repo, tool, tmp_path):
    target = tmp_path / "out"
    result = vorl("release", "download", "--dir", str(target), cwd=repo)
    assert (result.code, result.err) == (0, "")
    assert result.out == "Downloaded checksums.txt (26 B)\nDownloaded tool-1.0.tar.gz (17 B)\n"
    assert (target / "tool-1.0.tar.gz").read_bytes() == b"tool 1.0 archive\n"
    assert sorted(os.listdir(target)) == ["checksums.txt", "tool-1.0.tar.gz"]
    assert [a.download_count for a in v1(tool).sorted_assets()] == [1, 4]

    only = vorl("release", "download", "v1.0", "-p", "*.gz", "-p", "nothing*", cwd=repo)
    assert only.out == "Downloaded tool-1.0.tar.gz (17 B)\n"
    assert os.listdir(repo / ".") .count("tool-1.0.tar.gz") == 1
    none = vorl("release", "download", "v1.0", "--pattern", "*.zip", cwd=repo)
    assert (none.code, none.err) == (1, "Error: no file of release v1.0 matches *.zip\n")


def test_download_refuses_an_existing_file_unless_clobber(forge, vorl, repo):
    (repo / "checksums.txt").write_text("mine\n")
    result = vorl("release", "download", "v1.0", cwd=repo)
    assert (result.code, result.out) == (1, "")
    assert result.err == "Error: ./checksums.txt already exists; use --clobber to replace it\n"
    assert not (repo / "tool-1.0.tar.gz").exists()  # checked before anything was written
    assert vorl("release", "download", "v1.0", "--clobber", cwd=repo).code == 0
    assert (repo / "checksums.txt").read_text() == "0123abcd  tool-1.0.tar.gz\n"


@pytest.mark.parametrize("name", ["../evil", "a/b", "..", "x\x1b]0;t\x07", "back\\slash"])
def test_download_refuses_a_hostile_name_with_nothing_written(forge, vorl, repo, tool, tmp_path, name):
    rel = forge.store().add_release(tool, "v3", created_at="2026-01-01T00:00:00Z")
    forge.store().add_asset(rel, "fine.txt", "fine")
    forge.store().add_asset(rel, name, "evil")
    target = tmp_path / "out" / "in"
    result = vorl("release", "download", "v3", "--dir", str(target), cwd=repo)
    assert (result.code, result.out) == (1, "")
    assert result.err.startswith("Error: refusing file name ") and "not a plain file name" in result.err
    assert "\x1b" not in result.err
    assert not (tmp_path / "out").exists() and not (tmp_path / "evil").exists()


def test_download_size_mismatch_leaves_nothing(forge, vorl, repo, tool):
    rel = forge.store().add_release(tool, "v3", created_at="2026-01-01T00:00:00Z")
    forge.store().add_asset(rel, "short.bin", "only ten b", size=20)
    result = vorl("release", "download", "v3", cwd=repo)
    assert result.code == 1
    assert result.err == "Error: size mismatch: short.bin: got 10 bytes, the server announced 20\n"
    assert not (repo / "short.bin").exists() and leftovers(repo) == []


def test_download_cut_short_leaves_nothing(forge, vorl, repo, tool):
    rel = forge.store().add_release(tool, "v3", created_at="2026-01-01T00:00:00Z")
    forge.store().add_asset(rel, "big.bin", os.urandom(2 * 1024 * 1024))
    forge.fault("cut", path="/team/tool/releases/download/v3/big.bin")
    result = vorl("release", "download", "v3", cwd=repo)
    assert result.code == 1
    assert result.err.startswith("Error: ") and result.err.count("\n") == 1
    assert not (repo / "big.bin").exists() and leftovers(repo) == []


def test_download_interrupted_leaves_no_temporary_file(forge, env, repo, tool):
    rel = forge.store().add_release(tool, "v3", created_at="2026-01-01T00:00:00Z")
    forge.store().add_asset(rel, "slow.bin", os.urandom(1024 * 1024))
    fault = forge.fault("stall", path="/team/tool/releases/download/v3/slow.bin")
    proc = subprocess.Popen([vorl_binary(), "release", "download", "v3"], cwd=repo, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 20
    while not leftovers(repo) and time.monotonic() < deadline:
        time.sleep(0.05)
    assert leftovers(repo), "the download never started"
    proc.send_signal(signal.SIGINT)
    _, err = proc.communicate(timeout=20)
    fault.release.set()
    assert proc.returncode != 0
    assert os.listdir(repo).count("slow.bin") == 0 and leftovers(repo) == []
    assert err == b"Interrupted: nothing was kept of slow.bin\n"


def test_download_again_compares_equal(forge, vorl, repo, tmp_path):
    data = os.urandom(300_000)
    (tmp_path / "payload.bin").write_bytes(data)
    assert vorl("release", "upload", "v1.0", str(tmp_path / "payload.bin"), cwd=repo).code == 0
    result = vorl("release", "download", "v1.0", "-p", "payload.bin", "-D", str(tmp_path / "again"), cwd=repo)
    assert result.code == 0, result.err
    assert (tmp_path / "again" / "payload.bin").read_bytes() == data


# ---- delete ---------------------------------------------------------------------------------

@pytest.mark.parametrize("flags, tag_left", [([], True), (["--cleanup-tag"], False)])
def test_delete(forge, vorl, repo, tool, flags, tag_left):
    result = vorl("release", "delete", "v1.0", "-y", *flags, cwd=repo)
    assert result.code == 0, result.err
    assert result.out == "Deleted release v1.0\n" + ("" if tag_left else "Deleted tag v1.0\n")
    assert [r.tag for r in tool.releases.values()] == ["v0.9"]
    assert ("v1.0" in tool.tags) == tag_left
    want = [("GET", RELEASES + "/tags/v1.0", b""), ("DELETE", RELEASES + "/2", b"")]
    if not tag_left:
        want.append(("DELETE", "/repos/team/tool/tags/v1.0", b""))
    assert sent(forge) == want


# ---- completion -----------------------------------------------------------------------------

def test_completion_of_tags_and_file_names(forge, vorl, repo):
    tags = vorl("__complete", "release", "view", "", cwd=repo)
    assert tags.out.splitlines()[:2] == ["v1.0\tFirst release", "v0.9\tPreview"]
    assert sent(forge) == [("GET", RELEASES + "?limit=50&page=1", b"")]
    names = vorl("__complete", "release", "download", "v1.0", "--pattern", "", cwd=repo)
    assert names.out.splitlines()[:2] == ["checksums.txt", "tool-1.0.tar.gz"]
