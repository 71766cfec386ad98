"""Handlers for the notification threads of the token's user."""

from . import render
from .context import NOT_FOUND, Ops, fail, paginate, time_key
from .store import parse_time

SUBJECTS = ("issue", "pull", "commit", "repository")
STATUSES = ("unread", "read", "pinned")
TRUE = ("true", "1", "t", "T", "TRUE", "True")


class NotificationOps(Ops):
    """Listing notifications and marking them read."""

    def _mine(self, ctx, repo=None):
        ctx.require_login()
        return [n for n in ctx.store.notifications.values()
                if n.user == ctx.login and (repo is None or n.repo is repo)]

    def _statuses(self, ctx, default):
        given = [v for k, v in ctx.request.query if k == "status-types"]
        wanted = {s.strip().lower() for v in given for s in v.split(",") if s.strip()}
        return wanted or set(default)

    def _list(self, ctx, threads):
        if ctx.q("all") not in TRUE:
            threads = [n for n in threads if n.status in self._statuses(ctx, ("unread", "pinned"))]
        subjects = {s.strip().lower() for k, v in ctx.request.query if k == "subject-type"
                    for s in v.split(",") if s.strip()}
        if subjects:
            threads = [n for n in threads if n.subject in subjects]
        threads = self.in_window(ctx, threads, "updated_at")
        threads = sorted(threads, key=lambda n: (time_key(n.updated_at), n.id), reverse=True)
        page, total = paginate(ctx, threads)
        return self.ok([render.notification(ctx.store, n) for n in page], total=total)

    def op_notifyGetList(self, ctx):
        return self._list(ctx, self._mine(ctx))

    def op_notifyNewAvailable(self, ctx):
        return self.ok({"new": sum(1 for n in self._mine(ctx) if n.status == "unread")})

    def op_notifyGetRepoList(self, ctx):
        return self._list(ctx, self._mine(ctx, ctx.repo()))

    def _thread(self, ctx):
        ctx.require_login()
        n = ctx.store.notifications.get(ctx.int_param("id"))
        if n is None:
            fail(404, NOT_FOUND)
        if n.user != ctx.login:
            fail(403, "user does not have access to this notification")
        return n

    def _to_status(self, ctx):
        status = (ctx.q("to-status") or "read").lower()
        if status not in STATUSES:
            fail(400, f"invalid notification status {status!r}")
        return status

    def op_notifyGetThread(self, ctx):
        return self.ok(render.notification(ctx.store, self._thread(ctx)))

    def op_notifyReadThread(self, ctx):
        n = self._thread(ctx)
        n.status = self._to_status(ctx)
        return self.ok(render.notification(ctx.store, n), 205)

    def _read_list(self, ctx, threads):
        status = self._to_status(ctx)
        last = ctx.q("last_read_at")
        until = parse_time(last) if last else None
        if ctx.q("all") not in TRUE:
            wanted = self._statuses(ctx, ("unread",))
            threads = [n for n in threads if n.status in wanted]
        if until is not None:
            threads = [n for n in threads if parse_time(n.updated_at) <= until]
        for n in threads:
            n.status = status
        threads = sorted(threads, key=lambda n: (time_key(n.updated_at), n.id), reverse=True)
        return self.ok([render.notification(ctx.store, n) for n in threads], 205)

    def op_notifyReadList(self, ctx):
        return self._read_list(ctx, self._mine(ctx))

    def op_notifyReadRepoList(self, ctx):
        return self._read_list(ctx, self._mine(ctx, ctx.repo()))
