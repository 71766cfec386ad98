"""The forge application: answers documented operations from the in-memory state."""

import json
import threading

from .context import NOT_FOUND, Answer, Context, Reply, fail
from .ops_actions import ActionOps
from .ops_issues import IssueOps
from .ops_notifications import NotificationOps
from .ops_pulls import PullOps
from .ops_releases import ReleaseOps
from .ops_repos import RepoOps
from .ops_reviews import ReviewOps
from .ops_tracking import TrackingOps
from .store import NotFound


class ForgeApp(RepoOps, IssueOps, TrackingOps, PullOps, ReleaseOps, NotificationOps, ReviewOps,
               ActionOps):
    """Dispatches documented operations (by operationId) to the op_<operationId> handlers."""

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
