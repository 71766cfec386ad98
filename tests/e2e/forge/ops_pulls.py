"""Handlers for pull requests."""

from . import render
from .context import Answer, Ops, end_of_day, fail, paginate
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
        return self.ok_page(ctx, [render.pull(ctx.store, i, ctx.login) for i in page], total)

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
        # A head the repository does not have (a branch never pushed) is not found; "HEAD" and
        # another owner's "owner:branch" are left to the rest of the double.
        if head != "HEAD" and ":" not in head and head not in repo.branches:
            fail(404, "The target couldn't be found.")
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

    def op_repoDownloadPullDiffOrPatch(self, ctx):
        issue = self._pull(ctx, ctx.repo())
        text = issue.pull.diff if issue.pull.diff is not None else _default_diff(issue)
        if ctx.params["diffType"] == "patch":
            text = (f"From {'0' * 40} Mon Sep 17 00:00:00 2001\nFrom: {issue.user} "
                    f"<{issue.user}@forge.example>\nSubject: [PATCH] {issue.title}\n\n---\n" + text)
        return Answer(200, text.encode(), [("Content-Type", "text/plain; charset=utf-8")])

    def op_repoMergePullRequest(self, ctx):
        repo = ctx.writable_repo()
        issue = self._pull(ctx, repo)
        pull, style = issue.pull, ctx.member("Do")
        if style not in repo.merge_styles:
            fail(405, f"{style} is not allowed an allowed merge style for this repository")
        if pull.merged or issue.state == "closed" or not pull.mergeable:
            fail(405, "The PR is not in a mergeable state")
        pull.merged, pull.merged_at, pull.merged_by = True, ctx.store.now(), ctx.login
        issue.state, issue.closed_at = "closed", pull.merged_at
        pull.merge_form = dict(ctx.body)
        if ctx.member("delete_branch_after_merge"):
            repo.branches.pop(pull.head, None)
        return self.ok(None)


def _default_diff(issue):
    """A one-file diff named after the head branch."""
    name = f"{issue.pull.head}.txt"
    return (f"diff --git a/{name} b/{name}\nindex 0000000..1111111 100644\n--- a/{name}\n"
            f"+++ b/{name}\n@@ -1 +1 @@\n-old\n+new\n")
