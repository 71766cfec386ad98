"""Handlers for issue listings, single issues, comments, issue labels and pins."""

from datetime import datetime, timezone

from . import render
from .context import Ops, Reply, comma_list, end_of_day, fail, nonempty, paginate, time_key
from .swagger import is_rfc3339


def sort_issues(issues, sort):
    by_created = lambda i: (time_key(i.created_at), i.id)
    by_updated = lambda i: (time_key(i.updated_at), i.id)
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
        return sorted(issues, key=lambda i: (time_key(i.due_date) if i.due_date else far, i.id))
    if sort == "farduedate":
        return sorted(issues, key=lambda i: (time_key(i.due_date) if i.due_date else
                                             datetime.min.replace(tzinfo=timezone.utc), i.id),
                      reverse=True)
    return sorted(issues, key=by_created, reverse=True)



class IssueOps(Ops):
    """Issue, comment, issue-label and pin operations."""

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
        return self.in_window(ctx, issues, "updated_at")

    def _label_matcher(self, ctx):
        """Issues must carry every named label; unknown names match nothing."""
        names = comma_list(ctx.q("labels"))
        if not names:
            return None

        def has_all(issue):
            have = {issue.repo.labels[x].name for x in issue.labels if x in issue.repo.labels}
            return all(n in have for n in names)
        return has_all

    def _milestone_matcher(self, ctx):
        parts = comma_list(ctx.q("milestones"))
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
        page, total = paginate(ctx, sort_issues(issues, ctx.q("sort")))
        return self.ok_page(ctx, [render.issue(ctx.store, i) for i in page], total)

    def op_issueSearchIssues(self, ctx):
        repos = self._visible_repos(ctx)
        owner = ctx.q("owner")
        if owner:
            repos = [r for r in repos if r.owner.lower() == owner.lower()]
        issues = [i for r in repos for i in r.issues.values()]
        issues = self._filter_issues(ctx, issues, self._label_matcher(ctx),
                                     self._milestone_matcher(ctx))
        # As on the real server, the switches filter only a signed-in request: without a
        # token they are ignored and every public item comes back.
        for flag, keep in (("assigned", lambda i: ctx.login in i.assignees),
                           ("created", lambda i: i.user == ctx.login),
                           ("mentioned", lambda i: f"@{ctx.login}" in i.body),
                           ("review_requested", lambda i: i.is_pull and any(
                               r.user == ctx.login and r.state == "REQUEST_REVIEW" for r in i.reviews))):
            if ctx.login and ctx.q(flag) in ("true", "1", "t", "T", "TRUE", "True"):
                issues = [i for i in issues if keep(i)]
        issues = sort_issues(issues, None)
        prio = ctx.q("priority_repo_id")
        if prio:
            issues.sort(key=lambda i: 0 if str(i.repo.id) == prio else 1)
        page, total = paginate(ctx, issues)
        return self.ok([render.issue(ctx.store, i) for i in page], total=total)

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
            due_date=end_of_day(due) if due else None, ref=ctx.member("ref") or "")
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
        ctx.assign(issue, title=("title", nonempty("[Title]: Required")), body="body", ref="ref",
                   assignees=("assignees", lambda v: self._assignees(ctx, v)),
                   milestone=("milestone", lambda v: self._milestone(ctx, repo, v)),
                   labels=("labels", lambda v: [x for x in v if x in repo.labels]))
        b = ctx.body
        if b.get("unset_due_date"):
            issue.due_date = None
        elif b.get("due_date") is not None:
            issue.due_date = end_of_day(b["due_date"])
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
        issue.due_date = end_of_day(due) if due else None
        self._touch(ctx, issue)
        return self.ok({"due_date": issue.due_date}, 201)

    def _comment(self, ctx, repo):
        cid = ctx.int_param("id")
        for issue in repo.issues.values():
            for c in issue.comments:
                if c.id == cid:
                    return c
        fail(404, f"comment does not exist [id: {cid}]")

    def op_issueGetComments(self, ctx):
        issue = ctx.issue()
        comments = self.in_window(ctx, issue.comments, "updated_at")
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

    def op_repoListPinnedIssues(self, ctx):
        return self.ok([render.issue(ctx.store, i) for i in ctx.repo().pinned()])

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
