"""Handlers for reactions, stopwatches and tracked time."""

from . import render
from .context import Ops, Reply, fail, paginate
from .store import parse_time

REACTIONS = ("+1", "-1", "laugh", "hooray", "confused", "heart", "rocket", "eyes")


class TrackingOps(Ops):
    """Reaction, stopwatch and tracked-time operations."""

    def op_issueGetIssueReactions(self, ctx):
        issue = ctx.issue()
        page, total = paginate(ctx, issue.reactions)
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

    def op_userGetStopWatches(self, ctx):
        ctx.require_login()
        mine = [sw for sw in ctx.store.stopwatches if sw.user == ctx.login]
        page, total = paginate(ctx, mine)
        return self.ok([render.stopwatch(ctx.store, sw, self._elapsed(ctx, sw)) for sw in page],
                       total=total)

    def op_userCurrentTrackedTimes(self, ctx):
        ctx.require_login()
        times = [t for repo in ctx.store.repos.values() for i in repo.issues.values()
                 for t in i.times if t.user == ctx.login]
        times = self.in_window(ctx, sorted(times, key=lambda t: t.id), "created")
        page, total = paginate(ctx, times)
        return self.ok([render.tracked_time(ctx.store, t, with_issue=True) for t in page],
                       total=total)

    def _elapsed(self, ctx, sw):
        seconds = (parse_time(ctx.store.now()) - parse_time(sw.created)).total_seconds()
        return max(int(seconds), 0)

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

    def op_issueTrackedTimes(self, ctx):
        issue = ctx.issue()
        times = issue.times
        who = ctx.q("user")
        if who:
            times = [t for t in times if t.user == who]
        page, total = paginate(ctx, self.in_window(ctx, times, "created"))
        # The server loads each entry's issue before answering, as for the user's own list.
        return self.ok([render.tracked_time(ctx.store, t, with_issue=True) for t in page],
                       total=total)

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
