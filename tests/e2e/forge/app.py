"""The forge application: answers documented operations from the in-memory state."""

import json
import re
import threading
from datetime import datetime, timezone

from . import render
from .store import NotFound, format_time, parse_time
from .swagger import is_rfc3339

REACTIONS = ("+1", "-1", "laugh", "hooray", "confused", "heart", "rocket", "eyes")
DEFAULT_LIMIT = 30
MAX_LIMIT = 50
NOT_FOUND = "The target couldn't be found."


class Reply(Exception):
    """An answer raised from deep inside a handler (usually an error)."""

    def __init__(self, status, payload=None, headers=()):
        super().__init__(status)
        self.status, self.payload, self.headers = status, payload, list(headers)


class Answer:
    def __init__(self, status, body=b"", headers=()):
        self.status, self.body, self.headers = status, body, list(headers)


def fail(status, message):
    raise Reply(status, {"message": message})


class Context:
    """What a handler needs: the request, its path parameters, the host store and the caller."""

    def __init__(self, request, params, store, viewer):
        self.request, self.params, self.store, self.viewer = request, params, store, viewer
        self.body = request.json if isinstance(request.json, dict) else {}

    @property
    def login(self):
        return self.viewer.login if self.viewer else None

    def q(self, name, default=None):
        return self.request.query_value(name, default)

    def member(self, name, default=None):
        return self.body.get(name, default)

    def repo(self):
        try:
            repo = self.store.repo(self.params["owner"], self.params["repo"])
        except NotFound as e:
            fail(404, str(e))
        if repo.private and not repo.can_write(self.login) and not self._admin():
            fail(404, NOT_FOUND)
        return repo

    def _admin(self):
        return bool(self.viewer and self.viewer.is_admin)

    def writable_repo(self):
        repo = self.repo()
        if not (repo.can_write(self.login) or self._admin()):
            fail(403, "user should have write permission to the repository")
        return repo

    def issue(self, repo=None, key="index"):
        repo = repo or self.repo()
        if not re.fullmatch(r"\d+", self.params[key]):
            fail(404, NOT_FOUND)
        try:
            return repo.issue(self.params[key])
        except NotFound as e:
            fail(404, str(e))

    def require_login(self):
        if self.viewer is None:
            fail(401, "token is required")

    def int_param(self, key):
        value = self.params[key]
        if not re.fullmatch(r"-?\d+", value):
            fail(404, NOT_FOUND)
        return int(value)


def _paginate(ctx, items):
    """(page of items, total) by the page and limit query parameters."""
    try:
        page = max(int(ctx.q("page", "1") or 1), 1)
    except ValueError:
        page = 1
    try:
        limit = int(ctx.q("limit", "0") or 0)
    except ValueError:
        limit = 0
    if limit <= 0:
        limit = DEFAULT_LIMIT
    limit = min(limit, MAX_LIMIT)
    start = (page - 1) * limit
    return items[start:start + limit], len(items)


def _time_key(text):
    return parse_time(text) if text else datetime.min.replace(tzinfo=timezone.utc)


def _sort_issues(issues, sort):
    by_created = lambda i: (_time_key(i.created_at), i.id)
    by_updated = lambda i: (_time_key(i.updated_at), i.id)
    far = datetime.max.replace(tzinfo=timezone.utc)
    if sort == "oldest":
        return sorted(issues, key=by_created)
    if sort == "recentupdate":
        return sorted(issues, key=by_updated, reverse=True)
    if sort == "leastupdate":
        return sorted(issues, key=by_updated)
    if sort == "mostcomment":
        return sorted(issues, key=lambda i: (len(i.comments), i.id), reverse=True)
    if sort == "leastcomment":
        return sorted(issues, key=lambda i: (len(i.comments), i.id))
    if sort == "nearduedate":
        return sorted(issues, key=lambda i: (_time_key(i.due_date) if i.due_date else far, i.id))
    if sort == "farduedate":
        return sorted(issues, key=lambda i: (_time_key(i.due_date) if i.due_date else
                                             datetime.min.replace(tzinfo=timezone.utc), i.id),
                      reverse=True)
    return sorted(issues, key=by_created, reverse=True)


def _end_of_day(text):
    """A deadline as the server keeps it: the given day at 23:59:59 in the given offset."""
    moment = parse_time(text)
    return format_time(moment.replace(hour=23, minute=59, second=59))


def _normalise_color(color):
    if not isinstance(color, str) or not re.fullmatch(r"#?[0-9a-fA-F]{6}", color):
        fail(422, f"Color: invalid color {color!r}")
    return color.lstrip("#").lower()


def _comma_list(text):
    return [p.strip() for p in (text or "").split(",") if p.strip()]


class ForgeApp:
    """Dispatches documented operations (by operationId) to handler methods."""

    def __init__(self, state):
        self.state = state
        self.lock = threading.RLock()

    def dispatch(self, request, op_id, params):
        store = self.state.host(request.host)
        with self.lock:
            try:
                viewer = self._authenticate(request, store)
                ctx = Context(request, params, store, viewer)
                if request.api_path == "/":
                    return self._encode(request, self._api_root(ctx))
                handler = getattr(self, "op_" + op_id, None) if op_id else None
                if handler is None:
                    fail(404, NOT_FOUND)
                if request.method not in ("GET", "HEAD"):
                    ctx.require_login()
                result = handler(ctx)
            except Reply as r:
                result = r
            except NotFound as e:
                result = Reply(404, {"message": str(e)})
        return self._encode(request, result)

    def _encode(self, request, result):
        if isinstance(result, Answer):
            return result
        status, payload, headers = result.status, result.payload, result.headers
        if payload is None:
            return Answer(status, b"", headers)
        if isinstance(payload, dict) and status >= 400:
            payload = {"message": payload.get("message", ""),
                       "url": f"https://{request.host}/api/swagger"}
        body = (json.dumps(payload, ensure_ascii=False, separators=(",", ":")) + "\n").encode()
        return Answer(status, body, [("Content-Type", "application/json;charset=utf-8")] + headers)

    def _authenticate(self, request, store):
        token = request.token
        if token is None:
            return None
        user = store.user_by_token(token) if token else None
        if user is None:
            fail(401, "user does not exist [uid: 0, name: ]" if token else
                 "invalid authorization header")
        return user

    def _api_root(self, ctx):
        if ctx.request.method == "HEAD":
            return Reply(200, None)
        fail(404, NOT_FOUND)

    @staticmethod
    def ok(payload, status=200, total=None):
        headers = [("X-Total-Count", str(total))] if total is not None else []
        return Reply(status, payload, headers)

    # -- server and user ------------------------------------------------------

    def op_getVersion(self, ctx):
        return self.ok({"version": ctx.store.version})

    def op_userGetCurrent(self, ctx):
        ctx.require_login()
        return self.ok(render.user(ctx.store, ctx.login))

    def op_userGetStopWatches(self, ctx):
        ctx.require_login()
        mine = [sw for sw in ctx.store.stopwatches if sw.user == ctx.login]
        page, total = _paginate(ctx, mine)
        return self.ok([render.stopwatch(ctx.store, sw, self._elapsed(ctx, sw)) for sw in page],
                       total=total)

    def op_userCurrentTrackedTimes(self, ctx):
        ctx.require_login()
        times = [t for repo in ctx.store.repos.values() for i in repo.issues.values()
                 for t in i.times if t.user == ctx.login]
        times = self._filter_times(ctx, sorted(times, key=lambda t: t.id))
        page, total = _paginate(ctx, times)
        return self.ok([render.tracked_time(ctx.store, t, with_issue=True) for t in page],
                       total=total)

    def _elapsed(self, ctx, sw):
        seconds = (parse_time(ctx.store.now()) - parse_time(sw.created)).total_seconds()
        return max(int(seconds), 0)

    # -- repositories -----------------------------------------------------------

    def _visible_repos(self, ctx):
        return [r for r in ctx.store.repos.values()
                if not r.private or r.can_write(ctx.login) or (ctx.viewer and ctx.viewer.is_admin)]

    def op_repoSearch(self, ctx):
        repos = self._visible_repos(ctx)
        q = (ctx.q("q") or "").lower()
        if q:
            repos = [r for r in repos if q in r.name.lower()
                     or (ctx.q("includeDesc") == "true" and q in r.description.lower())]
        uid = ctx.q("uid")
        if uid:
            repos = [r for r in repos if str(ctx.store.users[r.owner].id) == uid]
        if ctx.q("private") == "false" or ctx.q("is_private") == "false":
            repos = [r for r in repos if not r.private]
        repos = sorted(repos, key=lambda r: r.full_name.lower())
        if ctx.q("order") == "desc":
            repos.reverse()
        page, total = _paginate(ctx, repos)
        return self.ok({"ok": True, "data": [render.repository(ctx.store, r, ctx.login)
                                             for r in page]}, total=total)

    def op_repoGet(self, ctx):
        return self.ok(render.repository(ctx.store, ctx.repo(), ctx.login))

    def op_repoGetAssignees(self, ctx):
        repo = ctx.repo()
        logins = set(repo.collaborators)
        owner = ctx.store.users.get(repo.owner)
        if owner and not owner.is_org:
            logins.add(owner.login)
        return self.ok([render.user(ctx.store, u) for u in sorted(logins)])

    def op_repoGetContentsList(self, ctx):
        ctx.params["filepath"] = ""
        return self.op_repoGetContents(ctx)

    def op_repoGetContents(self, ctx):
        repo = ctx.repo()
        ref = ctx.q("ref") or repo.default_branch
        files = repo.branches.get(ref)
        if files is None:
            fail(404, f"object does not exist [id: {ref}, rel_path: ]")
        path = ctx.params["filepath"].strip("/")
        if path in files:
            return self.ok(render.content_entry(ctx.store, repo, ref, path, files[path], True))
        prefix = path + "/" if path else ""
        children = {}
        for name, text in files.items():
            if name.startswith(prefix):
                rest = name[len(prefix):]
                head, sep, _ = rest.partition("/")
                children[head] = None if sep else text
        if not children:
            fail(404, "GetContentsOrList")
        return self.ok([render.content_entry(ctx.store, repo, ref, prefix + n, t, False)
                        for n, t in sorted(children.items(), key=lambda kv: (kv[1] is not None, kv[0]))])

    # -- issue listings -----------------------------------------------------------

    def _user_filter(self, ctx, name):
        login = ctx.q(name)
        if not login:
            return None
        if login not in ctx.store.users:
            fail(404, NOT_FOUND)
        return login

    def _time_filter(self, ctx, name):
        text = ctx.q(name)
        if not text:
            return None
        if not is_rfc3339(text):
            fail(422, f'parsing time "{text}" as "2006-01-02T15:04:05Z07:00": cannot parse')
        return parse_time(text)

    def _filter_issues(self, ctx, issues, repo_label_ids, milestone_ids):
        state = ctx.q("state") or "open"
        if state != "all":
            issues = [i for i in issues if i.state == state]
        kind = ctx.q("type")
        if kind == "issues":
            issues = [i for i in issues if not i.is_pull]
        elif kind == "pulls":
            issues = [i for i in issues if i.is_pull]
        if repo_label_ids is not None:
            issues = [i for i in issues if repo_label_ids(i)]
        if milestone_ids is not None:
            issues = [i for i in issues if i.milestone in milestone_ids(i)]
        q = (ctx.q("q") or "").lower()
        if q:
            issues = [i for i in issues if q in i.title.lower() or q in i.body.lower()
                      or any(q in c.body.lower() for c in i.comments)]
        since, before = self._time_filter(ctx, "since"), self._time_filter(ctx, "before")
        if since:
            issues = [i for i in issues if parse_time(i.updated_at) >= since]
        if before:
            issues = [i for i in issues if parse_time(i.updated_at) <= before]
        return issues

    def _label_matcher(self, ctx):
        """Issues must carry every named label; unknown names match nothing."""
        names = _comma_list(ctx.q("labels"))
        if not names:
            return None

        def has_all(issue):
            have = {issue.repo.labels[x].name for x in issue.labels if x in issue.repo.labels}
            return all(n in have for n in names)
        return has_all

    def _milestone_matcher(self, ctx):
        parts = _comma_list(ctx.q("milestones"))
        if not parts:
            return None

        def ids(issue):
            found = set()
            for p in parts:
                for m in issue.repo.milestones.values():
                    if m.title == p or (p.isdigit() and m.id == int(p)):
                        found.add(m.id)
            return found
        return ids

    def op_issueListIssues(self, ctx):
        repo = ctx.repo()
        issues = self._filter_issues(ctx, list(repo.issues.values()), self._label_matcher(ctx),
                                     self._milestone_matcher(ctx))
        assigned = self._user_filter(ctx, "assigned_by")
        if assigned:
            issues = [i for i in issues if assigned in i.assignees]
        created = self._user_filter(ctx, "created_by")
        if created:
            issues = [i for i in issues if i.user == created]
        mentioned = self._user_filter(ctx, "mentioned_by")
        if mentioned:
            issues = [i for i in issues if f"@{mentioned}" in i.body]
        page, total = _paginate(ctx, _sort_issues(issues, ctx.q("sort")))
        return self.ok([render.issue(ctx.store, i) for i in page], total=total)

    def op_issueSearchIssues(self, ctx):
        repos = self._visible_repos(ctx)
        owner = ctx.q("owner")
        if owner:
            repos = [r for r in repos if r.owner.lower() == owner.lower()]
        issues = [i for r in repos for i in r.issues.values()]
        issues = self._filter_issues(ctx, issues, self._label_matcher(ctx),
                                     self._milestone_matcher(ctx))
        for flag, keep in (("assigned", lambda i: ctx.login in i.assignees),
                           ("created", lambda i: i.user == ctx.login),
                           ("mentioned", lambda i: f"@{ctx.login}" in i.body)):
            if ctx.q(flag) in ("true", "1", "t", "T", "TRUE", "True"):
                issues = [i for i in issues if ctx.login and keep(i)]
        issues = _sort_issues(issues, None)
        prio = ctx.q("priority_repo_id")
        if prio:
            issues.sort(key=lambda i: 0 if str(i.repo.id) == prio else 1)
        page, total = _paginate(ctx, issues)
        return self.ok([render.issue(ctx.store, i) for i in page], total=total)

    # -- single issues ---------------------------------------------------------

    def op_issueGetIssue(self, ctx):
        return self.ok(render.issue(ctx.store, ctx.issue()))

    def _assignees(self, ctx, logins):
        if not isinstance(logins, list):
            return []
        for login in logins:
            if login not in ctx.store.users:
                fail(422, f"Assignee does not exist: [name: {login}]")
        return list(dict.fromkeys(logins))

    def _milestone(self, ctx, repo, value):
        if not value:
            return None
        if value not in repo.milestones:
            fail(422, f"milestone does not exist [id: {value}, repo_id: {repo.id}, name: ]")
        return value

    def op_issueCreateIssue(self, ctx):
        repo = ctx.repo()
        title = ctx.member("title")
        if not title:
            fail(422, "[Title]: Required")
        labels = [x for x in ctx.member("labels") or [] if x in repo.labels]
        if labels and not repo.can_write(ctx.login):
            labels = []
        closed = bool(ctx.member("closed"))
        due = ctx.member("due_date")
        issue = ctx.store.add_issue(
            repo, title, user=ctx.login, body=ctx.member("body") or "",
            state="closed" if closed else "open", labels=labels,
            milestone=self._milestone(ctx, repo, ctx.member("milestone")),
            assignees=self._assignees(ctx, ctx.member("assignees")),
            due_date=_end_of_day(due) if due else None, ref=ctx.member("ref") or "")
        return self.ok(render.issue(ctx.store, issue), 201)

    def _can_edit(self, ctx, repo, issue):
        if not (repo.can_write(ctx.login) or issue.user == ctx.login
                or (ctx.viewer and ctx.viewer.is_admin)):
            fail(403, "user should have write permission to the repository")

    def _touch(self, ctx, issue):
        issue.updated_at = ctx.store.now()

    def _set_state(self, ctx, issue, state):
        if state == "closed" and issue.state != "closed":
            issue.state, issue.closed_at = "closed", ctx.store.now()
        elif state != "closed" and issue.state == "closed":
            if issue.is_pull and issue.pull.merged:
                fail(422, "cannot reopen a merged pull request")
            issue.state, issue.closed_at = "open", None

    def _apply_edit(self, ctx, repo, issue):
        b = ctx.body
        if b.get("title") is not None:
            if not b["title"]:
                fail(422, "[Title]: Required")
            issue.title = b["title"]
        if b.get("body") is not None:
            issue.body = b["body"]
        if b.get("ref") is not None:
            issue.ref = b["ref"]
        if b.get("assignees") is not None:
            issue.assignees = self._assignees(ctx, b["assignees"])
        if b.get("milestone") is not None:
            issue.milestone = self._milestone(ctx, repo, b["milestone"])
        if b.get("labels") is not None:
            issue.labels = [x for x in b["labels"] if x in repo.labels]
        if b.get("unset_due_date"):
            issue.due_date = None
        elif b.get("due_date") is not None:
            issue.due_date = _end_of_day(b["due_date"])
        if b.get("state") is not None:
            self._set_state(ctx, issue, b["state"])
        self._touch(ctx, issue)

    def op_issueEditIssue(self, ctx):
        repo = ctx.repo()
        issue = ctx.issue(repo)
        self._can_edit(ctx, repo, issue)
        self._apply_edit(ctx, repo, issue)
        return self.ok(render.issue(ctx.store, issue), 201)

    def op_issueDelete(self, ctx):
        repo = ctx.writable_repo()
        issue = ctx.issue(repo)
        del repo.issues[issue.number]
        ctx.store.stopwatches = [s for s in ctx.store.stopwatches if s.issue is not issue]
        return Reply(204)

    def op_issueEditIssueDeadline(self, ctx):
        repo = ctx.writable_repo()
        issue = ctx.issue(repo)
        if "due_date" not in ctx.body:
            fail(422, "[Deadline]: Required")
        due = ctx.body["due_date"]
        if due is not None and not is_rfc3339(due):
            fail(422, f'parsing time "\\"{due}\\"" as "\\"2006-01-02T15:04:05Z07:00\\"": cannot parse')
        issue.due_date = _end_of_day(due) if due else None
        self._touch(ctx, issue)
        return self.ok({"due_date": issue.due_date}, 201)

    # -- comments -------------------------------------------------------------

    def _comment(self, ctx, repo):
        cid = ctx.int_param("id")
        for issue in repo.issues.values():
            for c in issue.comments:
                if c.id == cid:
                    return c
        fail(404, f"comment does not exist [id: {cid}]")

    def op_issueGetComments(self, ctx):
        issue = ctx.issue()
        comments = issue.comments
        since, before = self._time_filter(ctx, "since"), self._time_filter(ctx, "before")
        if since:
            comments = [c for c in comments if parse_time(c.updated_at) >= since]
        if before:
            comments = [c for c in comments if parse_time(c.updated_at) <= before]
        return self.ok([render.comment(ctx.store, c) for c in comments], total=len(comments))

    def op_issueCreateComment(self, ctx):
        repo = ctx.repo()
        issue = ctx.issue(repo)
        body = ctx.member("body")
        if not body:
            fail(422, "[Body]: Required")
        if issue.is_locked and not repo.can_write(ctx.login):
            fail(403, "CreateIssueComment: issue is locked")
        c = ctx.store.add_comment(issue, body, user=ctx.login)
        self._touch(ctx, issue)
        return self.ok(render.comment(ctx.store, c), 201)

    def op_issueGetComment(self, ctx):
        return self.ok(render.comment(ctx.store, self._comment(ctx, ctx.repo())))

    def _own_comment(self, ctx):
        repo = ctx.repo()
        c = self._comment(ctx, repo)
        if c.user != ctx.login and not repo.can_write(ctx.login):
            fail(403, "Forbidden")
        return c

    def op_issueEditComment(self, ctx):
        c = self._own_comment(ctx)
        body = ctx.member("body")
        if not body:
            fail(422, "[Body]: Required")
        c.body, c.updated_at = body, ctx.store.now()
        return self.ok(render.comment(ctx.store, c))

    def op_issueDeleteComment(self, ctx):
        c = self._own_comment(ctx)
        c.issue.comments.remove(c)
        return Reply(204)

    # -- issue labels -----------------------------------------------------------

    def _label_ids(self, ctx, repo):
        ids = []
        for item in ctx.member("labels") or []:
            if isinstance(item, int) and not isinstance(item, bool):
                if item in repo.labels:
                    ids.append(item)
            elif isinstance(item, str):
                label = repo.label_by_name(item)
                if label is not None:
                    ids.append(label.id)
            else:
                fail(422, "labels must be integers or strings")
        return ids

    def _issue_labels(self, ctx, repo, issue):
        return self.ok([render.label(ctx.store, repo, repo.labels[x]) for x in issue.labels
                        if x in repo.labels])

    def op_issueGetLabels(self, ctx):
        repo = ctx.repo()
        return self._issue_labels(ctx, repo, ctx.issue(repo))

    def op_issueAddLabel(self, ctx):
        repo = ctx.writable_repo()
        issue = ctx.issue(repo)
        for x in self._label_ids(ctx, repo):
            if x not in issue.labels:
                issue.labels.append(x)
        self._touch(ctx, issue)
        return self._issue_labels(ctx, repo, issue)

    def op_issueReplaceLabels(self, ctx):
        repo = ctx.writable_repo()
        issue = ctx.issue(repo)
        issue.labels = list(dict.fromkeys(self._label_ids(ctx, repo)))
        self._touch(ctx, issue)
        return self._issue_labels(ctx, repo, issue)

    def op_issueClearLabels(self, ctx):
        repo = ctx.writable_repo()
        issue = ctx.issue(repo)
        issue.labels = []
        self._touch(ctx, issue)
        return Reply(204)

    def op_issueRemoveLabel(self, ctx):
        repo = ctx.writable_repo()
        issue = ctx.issue(repo)
        lid = ctx.int_param("id")
        if lid not in repo.labels:
            fail(422, f"label does not exist [label_id: {lid}]")
        if lid in issue.labels:
            issue.labels.remove(lid)
        self._touch(ctx, issue)
        return Reply(204)

    # -- pins -------------------------------------------------------------------

    def op_repoListPinnedIssues(self, ctx):
        return self.ok([render.issue(ctx.store, i) for i in ctx.repo().pinned()])

    def op_repoListPinnedPullRequests(self, ctx):
        repo = ctx.repo()
        pulls = sorted((i for i in repo.issues.values() if i.is_pull and i.pin_order),
                       key=lambda i: i.pin_order)
        return self.ok([render.pull(ctx.store, i, ctx.login) for i in pulls])

    def op_pinIssue(self, ctx):
        repo = ctx.writable_repo()
        ctx.store.pin(ctx.issue(repo))
        return Reply(204)

    def op_unpinIssue(self, ctx):
        repo = ctx.writable_repo()
        issue = ctx.issue(repo)
        if issue.pin_order:
            gone = issue.pin_order
            issue.pin_order = 0
            for other in repo.issues.values():
                if other.pin_order > gone:
                    other.pin_order -= 1
        return Reply(204)

    # -- reactions ----------------------------------------------------------------

    def op_issueGetIssueReactions(self, ctx):
        issue = ctx.issue()
        page, total = _paginate(ctx, issue.reactions)
        return self.ok([render.reaction(ctx.store, r) for r in page], total=total)

    def _reaction_content(self, ctx):
        content = ctx.member("content")
        if content not in REACTIONS:
            fail(403, f"'{content}' is not an allowed reaction")
        return content

    def op_issuePostIssueReaction(self, ctx):
        issue = ctx.issue()
        content = self._reaction_content(ctx)
        for r in issue.reactions:
            if r.user == ctx.login and r.content == content:
                return self.ok(render.reaction(ctx.store, r), 200)
        r = ctx.store.add_reaction(issue, content, user=ctx.login)
        return self.ok(render.reaction(ctx.store, r), 201)

    def op_issueDeleteIssueReaction(self, ctx):
        issue = ctx.issue()
        content = self._reaction_content(ctx)
        issue.reactions = [r for r in issue.reactions
                           if not (r.user == ctx.login and r.content == content)]
        return Reply(200)

    # -- stopwatches and tracked time ---------------------------------------------

    def _tracker_issue(self, ctx):
        repo = ctx.repo()
        issue = ctx.issue(repo)
        if not (repo.can_write(ctx.login) or issue.user == ctx.login
                or ctx.login in issue.assignees):
            fail(403, "Cannot use time tracker")
        return issue

    def _my_stopwatch(self, ctx, issue):
        for sw in ctx.store.stopwatches:
            if sw.user == ctx.login and sw.issue is issue:
                return sw
        return None

    def _finish(self, ctx, sw):
        ctx.store.stopwatches.remove(sw)
        ctx.store.add_time(sw.issue, self._elapsed(ctx, sw), user=sw.user)

    def op_issueStartStopWatch(self, ctx):
        issue = self._tracker_issue(ctx)
        if self._my_stopwatch(ctx, issue):
            fail(409, "Cannot start a stopwatch again if it already exists")
        for sw in [s for s in ctx.store.stopwatches if s.user == ctx.login]:
            self._finish(ctx, sw)
        ctx.store.add_stopwatch(issue, user=ctx.login)
        return Reply(201)

    def op_issueStopStopWatch(self, ctx):
        issue = self._tracker_issue(ctx)
        sw = self._my_stopwatch(ctx, issue)
        if sw is None:
            fail(409, "Cannot stop a non existent stopwatch")
        self._finish(ctx, sw)
        return Reply(201)

    def op_issueDeleteStopWatch(self, ctx):
        issue = self._tracker_issue(ctx)
        sw = self._my_stopwatch(ctx, issue)
        if sw is None:
            fail(409, "Cannot cancel a non existent stopwatch")
        ctx.store.stopwatches.remove(sw)
        return Reply(204)

    def _filter_times(self, ctx, times):
        since, before = self._time_filter(ctx, "since"), self._time_filter(ctx, "before")
        if since:
            times = [t for t in times if parse_time(t.created) >= since]
        if before:
            times = [t for t in times if parse_time(t.created) <= before]
        return times

    def op_issueTrackedTimes(self, ctx):
        issue = ctx.issue()
        times = issue.times
        who = ctx.q("user")
        if who:
            times = [t for t in times if t.user == who]
        page, total = _paginate(ctx, self._filter_times(ctx, times))
        return self.ok([render.tracked_time(ctx.store, t) for t in page], total=total)

    def op_issueAddTime(self, ctx):
        issue = self._tracker_issue(ctx)
        seconds = ctx.member("time")
        if not isinstance(seconds, int) or isinstance(seconds, bool):
            fail(400, "time must be an integer number of seconds")
        user = ctx.member("user_name") or ctx.login
        if user != ctx.login and not (ctx.viewer and ctx.viewer.is_admin):
            fail(403, "only site admins may add time for other users")
        t = ctx.store.add_time(issue, seconds, user=user, created=ctx.member("created"))
        self._touch(ctx, issue)
        return self.ok(render.tracked_time(ctx.store, t))

    def op_issueResetTime(self, ctx):
        issue = self._tracker_issue(ctx)
        issue.times = [t for t in issue.times if t.user != ctx.login]
        return Reply(204)

    def op_issueDeleteTime(self, ctx):
        issue = self._tracker_issue(ctx)
        tid = ctx.int_param("id")
        for t in issue.times:
            if t.id == tid:
                if t.user != ctx.login and not (ctx.viewer and ctx.viewer.is_admin):
                    fail(403, "not allowed to delete this tracked time")
                issue.times.remove(t)
                return Reply(204)
        fail(404, f"tracked time does not exist [id: {tid}]")

    # -- labels -------------------------------------------------------------------

    def op_issueListLabels(self, ctx):
        repo = ctx.repo()
        labels = sorted(repo.labels.values(), key=lambda x: (x.name.lower(), x.id))
        page, total = _paginate(ctx, labels)
        return self.ok([render.label(ctx.store, repo, x) for x in page], total=total)

    def op_issueGetLabel(self, ctx):
        repo = ctx.repo()
        return self.ok(render.label(ctx.store, repo, repo.label(ctx.int_param("id"))))

    def op_issueCreateLabel(self, ctx):
        repo = ctx.writable_repo()
        name = ctx.member("name")
        if not name:
            fail(422, "[Name]: Required")
        color = _normalise_color(ctx.member("color"))
        label = ctx.store.add_label(repo, name, color, ctx.member("description") or "",
                                    exclusive=bool(ctx.member("exclusive")),
                                    is_archived=bool(ctx.member("is_archived")))
        return self.ok(render.label(ctx.store, repo, label), 201)

    def op_issueEditLabel(self, ctx):
        repo = ctx.writable_repo()
        label = repo.label(ctx.int_param("id"))
        b = ctx.body
        if b.get("name") is not None:
            if not b["name"]:
                fail(422, "[Name]: Required")
            label.name = b["name"]
        if b.get("color") is not None:
            label.color = _normalise_color(b["color"])
        if b.get("description") is not None:
            label.description = b["description"]
        if b.get("exclusive") is not None:
            label.exclusive = b["exclusive"]
        if b.get("is_archived") is not None:
            label.is_archived = b["is_archived"]
        return self.ok(render.label(ctx.store, repo, label))

    def op_issueDeleteLabel(self, ctx):
        repo = ctx.writable_repo()
        label = repo.label(ctx.int_param("id"))
        del repo.labels[label.id]
        for issue in repo.issues.values():
            if label.id in issue.labels:
                issue.labels.remove(label.id)
        return Reply(204)

    # -- milestones ---------------------------------------------------------------

    def op_issueGetMilestonesList(self, ctx):
        repo = ctx.repo()
        state = ctx.q("state") or "open"
        ms = [m for m in repo.milestones.values() if state == "all" or m.state == state]
        name = ctx.q("name")
        if name:
            ms = [m for m in ms if name.lower() in m.title.lower()]
        ms.sort(key=lambda m: m.id)
        page, total = _paginate(ctx, ms)
        return self.ok([render.milestone(ctx.store, repo, m) for m in page], total=total)

    def _milestone_by_param(self, ctx, repo):
        try:
            return repo.milestone(ctx.params["id"])
        except NotFound as e:
            fail(404, str(e))

    def op_issueGetMilestone(self, ctx):
        repo = ctx.repo()
        return self.ok(render.milestone(ctx.store, repo, self._milestone_by_param(ctx, repo)))

    def _apply_milestone(self, ctx, m):
        b = ctx.body
        if b.get("title") is not None:
            if not b["title"]:
                fail(422, "[Title]: Required")
            m.title = b["title"]
        if b.get("description") is not None:
            m.description = b["description"]
        if b.get("due_on") is not None:
            m.due_on = _end_of_day(b["due_on"])
        if b.get("state") is not None:
            if b["state"] == "closed" and m.state != "closed":
                m.state, m.closed_at = "closed", ctx.store.now()
            elif b["state"] != "closed":
                m.state, m.closed_at = "open", None
        m.updated_at = ctx.store.now()

    def op_issueCreateMilestone(self, ctx):
        repo = ctx.writable_repo()
        if not ctx.member("title"):
            fail(422, "[Title]: Required")
        m = ctx.store.add_milestone(repo, ctx.member("title"))
        self._apply_milestone(ctx, m)
        return self.ok(render.milestone(ctx.store, repo, m), 201)

    def op_issueEditMilestone(self, ctx):
        repo = ctx.writable_repo()
        m = self._milestone_by_param(ctx, repo)
        self._apply_milestone(ctx, m)
        return self.ok(render.milestone(ctx.store, repo, m))

    def op_issueDeleteMilestone(self, ctx):
        repo = ctx.writable_repo()
        m = self._milestone_by_param(ctx, repo)
        del repo.milestones[m.id]
        for issue in repo.issues.values():
            if issue.milestone == m.id:
                issue.milestone = None
        return Reply(204)

    # -- pull requests -------------------------------------------------------------

    def _pull(self, ctx, repo):
        issue = ctx.issue(repo)
        if not issue.is_pull:
            fail(404, f"pull request does not exist [id: 0, issue_id: {issue.id}, head_repo_id: 0, "
                      f"base_repo_id: 0, head_branch: , base_branch: ]")
        return issue

    def op_repoListPullRequests(self, ctx):
        repo = ctx.repo()
        pulls = [i for i in repo.issues.values() if i.is_pull]
        state = ctx.q("state") or "open"
        if state != "all":
            pulls = [i for i in pulls if i.state == state]
        milestone = ctx.q("milestone")
        if milestone:
            pulls = [i for i in pulls if str(i.milestone) == milestone]
        label_ids = [int(v) for k, v in ctx.request.query if k == "labels" and v.isdigit()]
        if label_ids:
            pulls = [i for i in pulls if all(x in i.labels for x in label_ids)]
        poster = self._user_filter(ctx, "poster")
        if poster:
            pulls = [i for i in pulls if i.user == poster]
        page, total = _paginate(ctx, _sort_issues(pulls, ctx.q("sort")))
        return self.ok([render.pull(ctx.store, i, ctx.login) for i in page], total=total)

    def op_repoGetPullRequest(self, ctx):
        repo = ctx.repo()
        return self.ok(render.pull(ctx.store, self._pull(ctx, repo), ctx.login))

    def op_repoCreatePullRequest(self, ctx):
        repo = ctx.repo()
        head, base = ctx.member("head"), ctx.member("base") or repo.default_branch
        title = ctx.member("title")
        if not head:
            fail(422, "[Head]: Required")
        if not title:
            fail(422, "[Title]: Required")
        if head == base:
            fail(422, "Invalid PullRequest: There are no changes between the head and the base")
        for other in repo.issues.values():
            if (other.is_pull and other.state == "open" and other.pull.head == head
                    and other.pull.base == base):
                fail(409, f"pull request already exists for these targets [id: {other.id}, "
                          f"issue_id: {other.id}, head_repo_id: {repo.id}, base_repo_id: "
                          f"{repo.id}, head_branch: {head}, base_branch: {base}]")
        labels = [x for x in ctx.member("labels") or [] if x in repo.labels]
        due = ctx.member("due_date")
        issue = ctx.store.add_issue(
            repo, title, user=ctx.login, body=ctx.member("body") or "", labels=labels,
            milestone=self._milestone(ctx, repo, ctx.member("milestone")),
            assignees=self._assignees(ctx, ctx.member("assignees")),
            due_date=_end_of_day(due) if due else None, pull={"head": head, "base": base})
        return self.ok(render.pull(ctx.store, issue, ctx.login), 201)

    def op_repoEditPullRequest(self, ctx):
        repo = ctx.repo()
        issue = self._pull(ctx, repo)
        self._can_edit(ctx, repo, issue)
        if ctx.body.get("base") is not None:
            issue.pull.base = ctx.body["base"]
        self._apply_edit(ctx, repo, issue)
        return self.ok(render.pull(ctx.store, issue, ctx.login), 201)
