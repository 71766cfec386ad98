"""The web pages that serve release files: <owner>/<repo>/releases/download/<tag>/<name> and
attachments/<uuid>. They accept the API token, as the server does for these two paths, count
the download and send the bytes as stored (not compressed)."""

import re
from urllib.parse import unquote

from .context import Answer
from .store import NotFound

_BY_TAG = re.compile(r"^/([^/]+)/([^/]+)/releases/download/([^/]+)/([^/]+)$")
_BY_UUID = re.compile(r"^/attachments/([0-9a-fA-F-]+)$")
_PAGE = ("<!DOCTYPE html>\n<html><head><title>Page Not Found - Forgejo</title></head>\n"
         "<body><p>The page you are trying to reach either does not exist or you are not "
         "authorized to view it.</p></body></html>\n")


def route(path):
    """True when `path` is one of the download pages."""
    return bool(_BY_TAG.match(path) or _BY_UUID.match(path))


def _not_found():
    return Answer(404, _PAGE.encode(), [("Content-Type", "text/html; charset=utf-8")])


def _visible(store, repo, token):
    if not repo.private:
        return True
    user = store.user_by_token(token) if token else None
    return user is not None and (repo.can_write(user.login) or user.is_admin)


def _find(store, path):
    m = _BY_TAG.match(path)
    if m:
        owner, name, tag, file = (unquote(x) for x in m.groups())
        try:
            repo = store.repo(owner, name)
            rel = repo.release_by_tag(tag)
        except NotFound:
            return None, None
        for a in rel.assets:
            if a.name == file:
                return repo, a
        return None, None
    uuid = _BY_UUID.match(path)[1].lower()
    for repo in store.repos.values():
        for rel in repo.releases.values():
            for a in rel.assets:
                if a.uuid == uuid:
                    return repo, a
    return None, None


def serve(request, store):
    """The answer to a download page request."""
    if request.method not in ("GET", "HEAD"):
        return Answer(405, b"", [])
    with store.lock:
        repo, asset = _find(store, request.path)
        if asset is None or not _visible(store, repo, request.token):
            return _not_found()
        if request.method == "GET":
            asset.download_count += 1
        name = asset.name.replace('"', "%22")
        return Answer(200, asset.data, [
            ("Content-Type", "application/octet-stream"),
            ("Content-Disposition", f'attachment; filename="{name}"'),
            ("Accept-Ranges", "bytes"),
        ])
