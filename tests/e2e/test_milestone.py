"""`vorl milestone` and `vorl milestones`: listing, showing, creating, editing, closing and
deleting repository milestones.

The seed of team/tool has milestones 1 "v1.0" (open, due 2026-03-31T23:59:59+02:00, two open
issues), 2 "Backlog" (open, no due date, no description, one open issue) and 3 "v0.9" (closed,
due 2024-06-30, one closed issue)."""
import json

import pytest

from command_helpers import sent

ESC = "\x1b"


ALL = ("GET", "/repos/team/tool/milestones?state=all&limit=50", b"")


def by_id(n):
    return ("GET", f"/repos/team/tool/milestones/{n}", b"")


def milestones(forge):
    return forge.store().repo("team/tool").milestones


# ---- list -----------------------------------------------------------------------------------

ROWS = {
    "open": "1  open  v1.0     due:2026-03-31  2 open / 0 closed\n"
            "2  open  Backlog  due:-           1 open / 0 closed\n",
    "all": "1  open    v1.0     due:2026-03-31  2 open / 0 closed\n"
           "2  open    Backlog  due:-           1 open / 0 closed\n"
           "3  closed  v0.9     due:2024-06-30  0 open / 1 closed\n",
}


@pytest.mark.parametrize("args,query,want", [
    ([], "state=open&limit=20", ROWS["open"]),
    (["--state", "all"], "state=all&limit=20", ROWS["all"]),
    (["--state", "all", "--limit", "1"], "state=all&limit=1",
     "1  open  v1.0  due:2026-03-31  2 open / 0 closed\n"),
])
@pytest.mark.parametrize("command", [["milestone", "list"], ["milestones"]])
def test_list_rows(forge, vorl, repo, command, args, query, want):
    result = vorl(*command, *args, cwd=repo)
    assert (result.code, result.out, result.err) == (0, want, "")
    assert sent(forge) == [("GET", f"/repos/team/tool/milestones?{query}", b"")]


def test_list_coloured_state_widens_its_column(forge, vorl, repo):
    opened = f"{ESC}[48;2;14;138;22m{ESC}[38;2;255;255;255mopen{ESC}[0m"
    closed = f"{ESC}[48;2;215;58;74m{ESC}[38;2;255;255;255mclosed{ESC}[0m"
    # the colour codes count toward the cell's width, so the shorter "open" cell is padded
    pad = " " * (len(closed) - len(opened) + 2)
    result = vorl("--color", "always", "milestones", "--state", "all", cwd=repo)
    assert result.out == (f"1  {opened}{pad}v1.0     due:2026-03-31  2 open / 0 closed\n"
                          f"2  {opened}{pad}Backlog  due:-           1 open / 0 closed\n"
                          f"3  {closed}  v0.9     due:2024-06-30  0 open / 1 closed\n")


def test_list_empty(forge, vorl, repo):
    del milestones(forge)[3]
    result = vorl("milestone", "list", "--state", "closed", cwd=repo)
    assert (result.code, result.out, result.err) == (0, "", "No closed milestones.\n")


def test_list_json(forge, vorl, repo):
    result = vorl("--json", "milestones", cwd=repo)
    assert result.code == 0
    assert result.out.startswith('[\n  {\n    "id": 1,\n    "title": "v1.0",\n')
    assert [m["id"] for m in json.loads(result.out)] == [1, 2]
    assert sent(forge) == [("GET", "/repos/team/tool/milestones?state=open&limit=20", b"")]


# ---- show -----------------------------------------------------------------------------------

TABLE = "| Field | Value |\n|-------|-------|\n"


@pytest.mark.parametrize("arg,requests,want", [
    ("v1.0", [ALL],
     "# v1.0\n\n" + TABLE + "| ID | 1 |\n| State | open |\n| Due | 2026-03-31 |\n"
     "| Open issues | 2 |\n| Closed issues | 0 |\n\n---\n\nFirst stable release\n"),
    ("Backlog", [ALL],
     "# Backlog\n\n" + TABLE + "| ID | 2 |\n| State | open |\n| Due | - |\n"
     "| Open issues | 1 |\n| Closed issues | 0 |\n"),
    ("v0.9", [ALL],   # closed milestones are found by title too
     "# v0.9\n\n" + TABLE + "| ID | 3 |\n| State | closed |\n| Due | 2024-06-30 |\n"
     "| Open issues | 0 |\n| Closed issues | 1 |\n\n---\n\nPreview\n"),
    ("3", [by_id(3)],  # an id, fetched directly, although a milestone is titled "3"
     "# v0.9\n\n" + TABLE + "| ID | 3 |\n| State | closed |\n| Due | 2024-06-30 |\n"
     "| Open issues | 0 |\n| Closed issues | 1 |\n\n---\n\nPreview\n"),
])
def test_show(forge, vorl, repo, arg, requests, want):
    forge.state.add_milestone("team/tool", "3", description="titled like an id", id=40)
    result = vorl("milestone", "show", arg, cwd=repo)
    assert (result.code, result.out, result.err) == (0, want, "")
    assert sent(forge) == requests


@pytest.mark.parametrize("arg,requests,message", [
    ("V1.0", [ALL], 'milestone "V1.0" not found'),   # titles match exactly, letter case included
    ("99", [by_id(99)], "404 Not Found: milestone does not exist [id: 99, repo_id: 1, name: ]"),
])
def test_show_not_found(forge, vorl, repo, arg, requests, message):
    result = vorl("milestone", "show", arg, cwd=repo)
    assert (result.code, result.out, result.err) == (1, "", f"Error: {message}\n")
    assert sent(forge) == requests


def test_show_json_fetches_the_resolved_id(forge, vorl, repo):
    result = vorl("--json", "milestone", "show", "Backlog", cwd=repo)
    assert result.code == 0
    assert json.loads(result.out)["title"] == "Backlog"
    assert sent(forge) == [ALL, by_id(2)]


# ---- create ---------------------------------------------------------------------------------

@pytest.mark.parametrize("args,body", [
    (["--due", "2026-12-31"], b'{"due_on":"2026-12-31T00:00:00Z","title":"v2.0"}'),
    (["--description", "Next <major>", "--due", "2024-02-29"],
     b'{"description":"Next \\u003cmajor\\u003e","due_on":"2024-02-29T00:00:00Z","title":"v2.0"}'),
    (["--description", "", "--due", ""], b'{"title":"v2.0"}'),
])
def test_create(forge, vorl, repo, args, body):
    result = vorl("milestone", "create", "--title", "v2.0", *args, cwd=repo)
    assert (result.code, result.out, result.err) == (0, "Created milestone 4: v2.0\n", "")
    assert sent(forge) == [("POST", "/repos/team/tool/milestones", body)]


@pytest.mark.parametrize("args,message", [
    (["--title", "v2.0", "--due", "31.12.2026"],
     'invalid due date "31.12.2026": expected YYYY-MM-DD'),
    (["--title", "v2.0", "--due", "2025-02-29"],
     'invalid due date "2025-02-29": expected YYYY-MM-DD'),
    (["--due", "2026-12-31"], 'required flag(s) "title" not set'),
])
def test_create_refused(forge, vorl, repo, args, message):
    result = vorl("milestone", "create", *args, cwd=repo)
    assert (result.code, result.out, result.err) == (1, "", f"Error: {message}\n")
    assert forge.requests == []


# ---- edit -----------------------------------------------------------------------------------

@pytest.mark.parametrize("args,body,line", [
    (["Backlog", "--title", "Later", "--state", "closed", "--description", ""],
     b'{"description":"","state":"closed","title":"Later"}', "Updated milestone 2: Later [closed]\n"),
    (["2", "--due", "2027-01-15"], b'{"due_on":"2027-01-15T00:00:00Z"}',
     "Updated milestone 2: Backlog [open]\n"),
])
def test_edit(forge, vorl, repo, args, body, line):
    result = vorl("milestone", "edit", *args, cwd=repo)
    assert (result.code, result.out, result.err) == (0, line, "")
    lookup = ALL if args[0] == "Backlog" else by_id(2)
    assert sent(forge) == [lookup, ("PATCH", "/repos/team/tool/milestones/2", body)]


@pytest.mark.parametrize("args,message", [
    (["v1.0", "--due", ""], 'invalid due date "": expected YYYY-MM-DD'),
    (["v1.0", "--title", "x", "--due", "2026-13-01"], 'invalid due date "2026-13-01": expected YYYY-MM-DD'),
    (["v1.0"], "no changes specified"),
    (["nope"], 'milestone "nope" not found'),   # the lookup comes first
])
def test_edit_refused(forge, vorl, repo, args, message):
    result = vorl("milestone", "edit", *args, cwd=repo)
    assert (result.code, result.out, result.err) == (1, "", f"Error: {message}\n")
    assert sent(forge) == [ALL]


# ---- close and delete -----------------------------------------------------------------------

def test_close(forge, vorl, repo):
    result = vorl("milestone", "close", "v1.0", cwd=repo)
    assert (result.code, result.out, result.err) == (0, "Closed milestone 1: v1.0\n", "")
    assert sent(forge) == [ALL, ("PATCH", "/repos/team/tool/milestones/1", b'{"state":"closed"}')]
    assert milestones(forge)[1].state == "closed"


@pytest.mark.parametrize("arg,lookup", [("v0.9", ALL), ("3", by_id(3))])
def test_delete(forge, vorl, repo, arg, lookup):
    result = vorl("milestone", "delete", arg, cwd=repo)
    assert (result.code, result.out, result.err) == (0, "Deleted milestone 3: v0.9\n", "")
    assert sent(forge) == [lookup, ("DELETE", "/repos/team/tool/milestones/3", b"")]
    assert 3 not in milestones(forge)


# ---- the group and completion ---------------------------------------------------------------

def test_group_prints_its_help(forge, vorl, repo):
    result = vorl("milestone", cwd=repo)
    assert (result.code, result.err) == (0, "")
    assert result.out == vorl("milestone", "--help", cwd=repo).out
    assert result.out.startswith("Manage milestones\n")
    for name in ("close", "create", "delete", "edit", "list", "show"):
        assert f"\n  {name} " in result.out
    assert forge.requests == []


@pytest.mark.parametrize("args,want", [
    (["milestone", "list", "--state", ""], ["open", "closed", "all"]),
    # Offered whole: the shell filters by what was typed.
    (["milestones", "--state", "c"], ["open", "closed", "all"]),
    (["milestone", "edit", "v1.0", "--state", ""], ["open", "closed"]),
    (["milestone", "edit", "v1.0", "--state", "x"], ["open", "closed"]),
])
def test_state_completion(forge, vorl, repo, args, want):
    result = vorl("__completeNoDesc", *args, cwd=repo)
    assert result.out.splitlines() == want + [":4"]
    assert forge.requests == []
