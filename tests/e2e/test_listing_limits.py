"""--limit against a server that caps its pages at 50 items (Forgejo's MAX_RESPONSE_ITEMS): the
listings read the pages that follow, a --page of the user's own is read alone and said to be
cut short."""
import json

import pytest

from command_helpers import sent

COUNT = 70  # items on the server: more than one capped page


def issues(store):
    store.repo("team/tool").issues.clear()
    for i in range(COUNT):
        store.add_issue("team/tool", f"Listed {i + 1}")


def pulls(store):
    store.repo("team/tool").issues.clear()
    for i in range(COUNT):
        store.add_pull("team/tool", f"Listed {i + 1}", head="retry-sync", base="main")


def milestones(store):
    store.repo("team/tool").milestones.clear()
    for i in range(COUNT):
        store.add_milestone("team/tool", f"Listed {i + 1}")


def releases(store):
    store.repo("team/tool").releases.clear()
    for i in range(COUNT):
        store.add_release("team/tool", f"v{i + 1}", name=f"Listed {i + 1}")


def repositories(store):
    for i in range(COUNT):
        store.add_repo("alice", f"listed-{i + 1}")


def notifications(store):
    store.notifications.clear()
    for i in range(COUNT):
        store.add_notification("alice", "team/tool", subject="repository")


def tasks(store):
    for i in range(COUNT):
        store.add_task(store.repo("team/tool"), f"job-{i + 1}", status="success")


# (command, its listing's path, seeding, queries of the pages it reads for --limit 60)
LISTINGS = [
    (["issue", "list", "--state", "all"], "/repos/team/tool/issues", issues,
     ["limit=60&page=1&sort=latest&state=all&type=issues", "limit=50&page=2&sort=latest&state=all&type=issues"]),
    (["pr", "list", "--state", "all"], "/repos/team/tool/pulls", pulls,
     ["limit=60&page=1&state=all", "limit=50&page=2&state=all"]),
    (["milestone", "list", "--state", "all"], "/repos/team/tool/milestones", milestones,
     ["state=all&limit=60", "state=all&limit=50&page=2"]),
    (["issue", "search", "Listed", "--state", "all"], "/repos/issues/search", issues,
     ["limit=60&page=1&q=Listed&state=all&type=issues", "limit=50&page=2&q=Listed&state=all&type=issues"]),
    (["issue", "list", "-g", "--state", "all"], "/repos/issues/search", issues,
     ["limit=60&page=1&state=all&type=issues", "limit=50&page=2&state=all&type=issues"]),
    (["release", "list"], "/repos/team/tool/releases", releases,
     ["limit=50&page=1", "limit=50&page=2"]),
    (["repo", "list"], "/user/repos", repositories, ["limit=50&page=1", "limit=50&page=2"]),
    (["notification", "list", "--all"], "/notifications", notifications,
     ["all=true&limit=60&page=1", "all=true&limit=50&page=2"]),
    (["run", "list"], "/repos/team/tool/actions/tasks", tasks, ["limit=60", "limit=50&page=2"]),
]


def queries(forge, path):
    return [r.raw_query for r in forge.requests if r.api_path == path]


@pytest.mark.parametrize("args,path,seed,pages", LISTINGS, ids=[" ".join(x[0][:2]) for x in LISTINGS])
def test_a_limit_past_the_servers_cap_reads_the_pages_that_follow(forge, vorl, repo, registered, args, path, seed,
                                                                  pages):
    seed(forge.store())
    text = vorl(*args, "--limit", "60", cwd=repo)
    # The server-wide listing says where its rows stand among all.
    assert (text.code, text.err) == (0, "(1-60 of 71 issues; see --page and --limit)\n" if "-g" in args else "")
    assert len(text.out.splitlines()) == 60
    assert queries(forge, path) == pages
    forge.clear_log()
    merged = vorl("--json", *args, "--limit", "60", cwd=repo)
    assert merged.code == 0, merged.err
    answer = json.loads(merged.out)
    items = answer["workflow_runs"] if isinstance(answer, dict) else answer
    assert len(items) == 60 and len({json.dumps(i, sort_keys=True) for i in items}) == 60
    assert queries(forge, path) == pages


def test_a_limit_the_first_page_holds_sends_one_request(forge, vorl, repo):
    issues(forge.store())
    result = vorl("issue", "list", "--limit", "30", cwd=repo)
    assert (result.code, len(result.out.splitlines())) == (0, 30)
    assert queries(forge, "/repos/team/tool/issues") == ["limit=30&page=1&sort=latest&state=open&type=issues"]


@pytest.mark.parametrize("args,path,err", [
    (["issue", "list", "--limit", "60", "--page", "1"], "/repos/team/tool/issues",
     "showing 1\u201350 of 70: the server returns at most 50 per page\n"),
    (["pr", "list", "--state", "all", "--limit", "200", "--page", "1"], "/repos/team/tool/pulls",
     "showing 1\u201350 of 70: the server returns at most 50 per page\n"),
    (["issue", "list", "--limit", "20", "--page", "2"], "/repos/team/tool/issues", ""),
    # The last page at the server's 50, not at the 60 asked for: rows 51-70.
    (["issue", "list", "--limit", "60", "--page", "2"], "/repos/team/tool/issues", "showing 51\u201370 of 70\n"),
])
def test_a_page_of_the_users_own_is_read_alone(forge, vorl, repo, args, path, err):
    store = forge.store()
    (pulls if args[0] == "pr" else issues)(store)
    result = vorl(*args, cwd=repo)
    assert (result.code, result.err) == (0, err)
    assert len(queries(forge, path)) == 1
