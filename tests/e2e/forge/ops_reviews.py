"""Handlers for pull-request reviews and commit statuses."""

from . import render
from .context import NOT_FOUND, Ops, fail, paginate

# The events a review may be created with; any other makes a hidden draft (PENDING).
REVIEW_EVENTS = ("APPROVED", "REQUEST_CHANGES", "COMMENT")


class ReviewOps(Ops):
    """Review and commit-status operations."""

    def _reviewed_pull(self, ctx):
        issue = ctx.issue()
        if not issue.is_pull:
            fail(404, f"pull request does not exist [id: 0, issue_id: {issue.id}, "
                      f"head_repo_id: 0, base_repo_id: 0, head_branch: , base_branch: ]")
        return issue

    def op_repoListPullReviews(self, ctx):
        issue = self._reviewed_pull(ctx)
        # Other users' drafts stay hidden; the total counts what is listed.
        shown = [r for r in issue.reviews if r.state != "PENDING" or r.user == ctx.login]
        page, total = paginate(ctx, shown)
        return self.ok([render.review(ctx.store, issue, r) for r in page], total=total)

    def op_repoCreatePullReview(self, ctx):
        issue = self._reviewed_pull(ctx)
        event = ctx.member("event") or ""
        body = ctx.member("body") or ""
        has_body = bool(body.strip())
        own = issue.user == ctx.login
        if event == "APPROVED" and own:
            fail(422, "approve your own pull is not allowed")
        if event == "REQUEST_CHANGES" and own:
            fail(422, "reject your own pull is not allowed")
        if event == "COMMENT" and not has_body and not ctx.member("comments"):
            fail(422, f"review event {event} requires a body or a comment")
        if event not in ("APPROVED", "COMMENT") and not has_body:
            fail(422, f"review event {event} requires a body")
        state = event if event in REVIEW_EVENTS else "PENDING"
        review = ctx.store.add_review(issue, state, user=ctx.login, body=body)
        return self.ok(render.review(ctx.store, issue, review))

    def op_repoGetCombinedStatusByRef(self, ctx):
        repo = ctx.repo()
        sha = repo.resolve(ctx.params["ref"])
        if sha is None:
            fail(404, NOT_FOUND)
        latest = {}
        for status in repo.statuses:
            if status.sha == sha:
                latest.pop(status.context, None)
                latest[status.context] = status
        answer = render.combined_status(ctx.store, repo, sha, list(latest.values()), ctx.login)
        if ctx.store.status_changes:
            ctx.store.status_changes.pop(0)()
        return self.ok(answer)

    def op_repoCreateStatus(self, ctx):
        repo = ctx.writable_repo()
        sha = repo.resolve(ctx.params["sha"])
        state = ctx.member("state")
        if sha is None:
            fail(404, NOT_FOUND)
        if state not in ("pending", "success", "error", "failure", "warning"):
            fail(400, f"invalid commit status state: {state}")
        status = ctx.store.set_status(repo, sha, ctx.member("context") or "default", state,
                                      description=ctx.member("description") or "",
                                      target_url=ctx.member("target_url") or "",
                                      creator=ctx.login)
        return self.ok(render.commit_status(ctx.store, repo, status), 201)
