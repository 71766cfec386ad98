"""What every handler shares: answers, errors, the request context and list helpers."""

import re
from datetime import datetime, timezone

from . import render
from .store import NotFound, format_time, parse_time
from .swagger import is_rfc3339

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

    def assign(self, target, **members):
        """Copy non-null body members onto `target`: name=attribute or (attribute, convert)."""
        for name, rule in members.items():
            value = self.body.get(name)
            if value is None:
                continue
            attr, convert = rule if isinstance(rule, tuple) else (rule, None)
            setattr(target, attr, convert(value) if convert else value)

    def int_param(self, key):
        value = self.params[key]
        if not re.fullmatch(r"-?\d+", value):
            fail(404, NOT_FOUND)
        return int(value)


def page_and_limit(ctx):
    """The page (from 1) and page size the page and limit query parameters ask for."""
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
    return page, min(limit, MAX_LIMIT)


def paginate(ctx, items):
    """(page of items, total) by the page and limit query parameters."""
    page, limit = page_and_limit(ctx)
    start = (page - 1) * limit
    return items[start:start + limit], len(items)


def page_links(ctx, total):
    """The Link header Forgejo sends with a page of a listing: next and last while pages
    follow, first and prev after the first page; None when there is a single page."""
    page, limit = page_and_limit(ctx)
    last = max((total + limit - 1) // limit, 1)
    base = f"{ctx.store.base_url()}{ctx.request.path}"
    rels = []
    if page < last:
        rels += [("next", page + 1), ("last", last)]
    if page > 1:
        rels += [("first", 1), ("prev", min(page - 1, last))]
    if not rels:
        return None
    return ",".join(f'<{base}?limit={limit}&page={n}>; rel="{rel}"' for rel, n in rels)


def time_key(text):
    return parse_time(text) if text else datetime.min.replace(tzinfo=timezone.utc)


def end_of_day(text):
    """A deadline as the server keeps it: the given day at 23:59:59 in the given offset."""
    moment = parse_time(text)
    return format_time(moment.replace(hour=23, minute=59, second=59))


def nonempty(message):
    """A converter for Context.assign that answers 422 `message` for an empty value."""
    def check(value):
        if not value:
            fail(422, message)
        return value
    return check


def comma_list(text):
    return [p.strip() for p in (text or "").split(",") if p.strip()]


class Ops:
    """Base of the handler groups: helpers that several of them use."""

    @staticmethod
    def ok(payload, status=200, total=None):
        headers = [("X-Total-Count", str(total))] if total is not None else []
        return Reply(status, payload, headers)

    def _visible_repos(self, ctx):
        return [r for r in ctx.store.repos.values() if r.ready and (not r.private or r.can_write(ctx.login) or (ctx.viewer and ctx.viewer.is_admin))]

    def ok_page(self, ctx, items, total):
        """One page of a listing: X-Total-Count, and Link while other pages exist."""
        reply = self.ok(items, total=total)
        link = page_links(ctx, total)
        if link:
            reply.headers.append(("Link", link))
        return reply

    def paged_repos(self, ctx, repos):
        """One page of `repos` in name order, with X-Total-Count and Link as the server sends."""
        repos = sorted(repos, key=lambda r: r.full_name.lower())
        page, total = paginate(ctx, repos)
        reply = self.ok([render.repository(ctx.store, r, ctx.login) for r in page], total=total)
        link = page_links(ctx, total)
        if link:
            reply.headers.append(("Link", link))
        return reply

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

    def in_window(self, ctx, items, attr):
        """Items whose time `attr` lies within the since/before query parameters."""
        since, before = self._time_filter(ctx, "since"), self._time_filter(ctx, "before")
        if since:
            items = [x for x in items if parse_time(getattr(x, attr)) >= since]
        if before:
            items = [x for x in items if parse_time(getattr(x, attr)) <= before]
        return items
