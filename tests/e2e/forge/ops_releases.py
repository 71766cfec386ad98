"""Handlers for releases, their files (assets) and tags."""

from . import multipart, render
from .context import NOT_FOUND, Ops, Reply, fail, paginate, time_key
from .store import NotFound

TRUE = ("true", "1", "t", "T", "TRUE", "True")


class ReleaseOps(Ops):
    """Release, release-file and tag operations."""

    def _readable(self, ctx, repo, find):
        """The release `find()` returns, as a plain 404 when missing or a draft the caller may
        not see."""
        try:
            rel = find()
        except NotFound:
            fail(404, NOT_FOUND)
        if rel.draft and not repo.can_write(ctx.login):
            fail(404, NOT_FOUND)
        return rel

    def _release(self, ctx, repo):
        return self._readable(ctx, repo, lambda: repo.release(ctx.int_param("id")))

    def _by_tag(self, ctx, repo):
        return self._readable(ctx, repo, lambda: repo.release_by_tag(ctx.params["tag"]))

    @staticmethod
    def _newest_first(releases):
        return sorted(releases, key=lambda r: (time_key(r.created_at), r.id), reverse=True)

    def op_repoListReleases(self, ctx):
        repo = ctx.repo()
        rels = list(repo.releases.values())
        if not repo.can_write(ctx.login):
            rels = [r for r in rels if not r.draft]
        for name, attr in (("draft", "draft"), ("pre-release", "prerelease")):
            value = ctx.q(name)
            if value is not None:
                rels = [r for r in rels if getattr(r, attr) == (value in TRUE)]
        q = (ctx.q("q") or "").lower()
        if q:
            rels = [r for r in rels if q in r.tag.lower() or q in r.name.lower()]
        page, total = paginate(ctx, self._newest_first(rels))
        return self.ok([render.release(ctx.store, r) for r in page], total=total)

    def op_repoGetLatestRelease(self, ctx):
        repo = ctx.repo()
        published = [r for r in repo.releases.values() if not r.draft and not r.prerelease]
        if not published:
            fail(404, NOT_FOUND)
        return self.ok(render.release(ctx.store, self._newest_first(published)[0]))

    def op_repoGetReleaseByTag(self, ctx):
        repo = ctx.repo()
        return self.ok(render.release(ctx.store, self._by_tag(ctx, repo)))

    def op_repoGetRelease(self, ctx):
        repo = ctx.repo()
        return self.ok(render.release(ctx.store, self._release(ctx, repo)))

    def op_repoCreateRelease(self, ctx):
        repo = ctx.writable_repo()
        tag = ctx.member("tag_name")
        if not tag:
            fail(422, "[TagName]: Required")
        if any(r.tag == tag for r in repo.releases.values()):
            fail(409, f"release tag already exist [tag_name: {tag}]")
        target = ctx.member("target_commitish") or repo.default_branch
        rel = ctx.store.add_release(repo, tag, name=ctx.member("name") or "",
                                    body=ctx.member("body") or "",
                                    draft=bool(ctx.member("draft")),
                                    prerelease=bool(ctx.member("prerelease")),
                                    target=target, author=ctx.login)
        return self.ok(render.release(ctx.store, rel), 201)

    def op_repoEditRelease(self, ctx):
        repo = ctx.writable_repo()
        rel = self._release(ctx, repo)
        tag = ctx.member("tag_name")
        if tag and tag != rel.tag and any(r.tag == tag for r in repo.releases.values()):
            fail(409, f"release tag already exist [tag_name: {tag}]")
        # An empty tag or target keeps the old one; an empty title or notes clears them.
        for member, attr, empty_clears in (("tag_name", "tag", False), ("target_commitish", "target", False),
                                           ("name", "name", True), ("body", "body", True)):
            value = ctx.member(member)
            if value is not None and (value or empty_clears):
                setattr(rel, attr, value)
        for member in ("draft", "prerelease"):
            if ctx.member(member) is not None:
                setattr(rel, member, bool(ctx.member(member)))
        if not rel.draft:  # publishing makes the tag
            repo.tags.setdefault(rel.tag, rel.target)
        return self.ok(render.release(ctx.store, rel))

    def op_repoDeleteRelease(self, ctx):
        repo = ctx.writable_repo()
        rel = self._release(ctx, repo)
        del repo.releases[rel.id]
        return Reply(204)

    def op_repoDeleteReleaseByTag(self, ctx):
        repo = ctx.writable_repo()
        rel = self._by_tag(ctx, repo)
        del repo.releases[rel.id]
        return Reply(204)

    def op_repoDeleteTag(self, ctx):
        repo = ctx.writable_repo()
        tag = ctx.params["tag"]
        if tag not in repo.tags:
            fail(404, NOT_FOUND)
        if any(r.tag == tag for r in repo.releases.values()):
            fail(409, "a tag attached to a release cannot be deleted directly")
        del repo.tags[tag]
        return Reply(204)

    # -- files ------------------------------------------------------------

    def _asset(self, ctx, rel):
        try:
            return rel.asset(ctx.int_param("attachment_id"))
        except NotFound:
            fail(404, NOT_FOUND)

    def op_repoListReleaseAttachments(self, ctx):
        rel = self._release(ctx, ctx.repo())
        return self.ok([render.attachment(ctx.store, rel, a) for a in rel.sorted_assets()])

    def op_repoGetReleaseAttachment(self, ctx):
        rel = self._release(ctx, ctx.repo())
        return self.ok(render.attachment(ctx.store, rel, self._asset(ctx, rel)))

    def op_repoDeleteReleaseAttachment(self, ctx):
        rel = self._release(ctx, ctx.writable_repo())
        rel.assets.remove(self._asset(ctx, rel))
        return Reply(204)

    def op_repoCreateReleaseAttachment(self, ctx):
        rel = self._release(ctx, ctx.writable_repo())
        request = ctx.request
        ctype = request.headers.get("Content-Type", "")
        name = ctx.q("name")
        if ctype.split(";")[0].strip().lower() == "multipart/form-data":
            try:
                parts = multipart.parse(ctype, request.body)
            except ValueError as e:
                fail(400, f"multipart: {e}")
            files = [p for p in parts if p.name == "attachment"]
            if not files:
                fail(400, "request does not contain a file")
            data = files[0].data
            forms = [p for p in parts if p.name == "name"]
            name = name or (forms[0].data.decode() if forms else None) or files[0].filename
        else:
            data = request.body
        if not name:
            fail(400, "Missing 'name' parameter")
        limit = ctx.store.max_attachment_size
        if limit is not None and len(data) > limit:
            fail(413, f"file size {len(data)} is greater than the maximum {limit}")
        asset = ctx.store.add_asset(rel, name, data)
        return self.ok(render.attachment(ctx.store, rel, asset, in_release=False), 201)
