"""Handlers for pull requests."""

from . import render
from .context import Ops, end_of_day, fail, paginate
from .ops_issues import sort_issues


class PullOps(Ops):
    """Pull-request operations (they share numbers and editing with issues)."""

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
        page, total = paginate(ctx, sort_issues(pulls, ctx.q("sort")))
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
            due_date=end_of_day(due) if due else None, pull={"head": head, "base": base})
        return self.ok(render.pull(ctx.store, issue, ctx.login), 201)

    def op_repoEditPullRequest(self, ctx):
        repo = ctx.repo()
        issue = self._pull(ctx, repo)
        self._can_edit(ctx, repo, issue)
        if ctx.body.get("base") is not None:
            issue.pull.base = ctx.body["base"]
        self._apply_edit(ctx, repo, issue)
        return self.ok(render.pull(ctx.store, issue, ctx.login), 201)

    def op_repoListPinnedPullRequests(self, ctx):
        repo = ctx.repo()
        pulls = sorted((i for i in repo.issues.values() if i.is_pull and i.pin_order),
                       key=lambda i: i.pin_order)
        return self.ok([render.pull(ctx.store, i, ctx.login) for i in pulls])
