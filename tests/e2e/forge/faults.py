"""Fault injection: answers that replace (or delay) the forge's own for matching requests."""

import json
import threading
import time

from .records import API_PREFIX

KINDS = ("redirect", "no_location", "delay", "html", "bad_json", "empty", "error", "close",
         "truncate", "big", "stall", "cut")

DEFAULT_HTML = ("<!DOCTYPE html>\n<html><head><title>{status} {reason}</title></head>\n"
                "<body><h1>{status} {reason}</h1><p>nginx</p></body></html>\n")


class Answer:
    """A canned answer: status, headers (list of pairs) and body bytes; close drops the
    connection without answering, or, with a body, after sending the head and half the body."""

    def __init__(self, status, headers=(), body=b"", close=False):
        self.status, self.headers, self.body, self.close = status, list(headers), body, close


class Fault:
    """One injected fault; `hits` counts the requests it answered."""

    def __init__(self, kind, method=None, path=None, host=None, times=1, status=None,
                 location=None, to_host=None, to_scheme=None, seconds=0.0, body=None,
                 message=None, delay=0.0, query=None, size=None):
        if kind not in KINDS:
            raise ValueError(f"unknown fault kind {kind!r}; one of {KINDS}")
        self.kind = kind
        self.method = method.upper() if method else None
        self.path = path if path is None or path.startswith("/") else "/" + path
        self.host = host.lower() if host else None
        self.times = times
        self.status = status
        self.location, self.to_host, self.to_scheme = location, to_host, to_scheme
        self.delay = seconds if kind == "delay" else delay
        self.body, self.message, self.size = body, message, size
        self.query = dict(query or {})
        self.hits = 0
        self.release = threading.Event()  # ends a stall

    def matches(self, request):
        if self.times is not None and self.hits >= self.times:
            return False
        if self.method and request.method != self.method:
            return False
        if self.host and request.host != self.host:
            return False
        if any(request.query_value(k) != v for k, v in self.query.items()):
            return False
        if self.path is not None:
            full = self.path == API_PREFIX or self.path.startswith(API_PREFIX + "/")
            base = request.path if full or request.api_path is None else request.api_path
            if base is None or not base.startswith(self.path):
                return False
        return True

    def answer(self, request, reason):
        """The canned answer for `request`, or None to let the forge answer (after the delay)."""
        if self.delay:
            time.sleep(self.delay)
        k = self.kind
        if k in ("delay", "cut"):
            return None
        if k == "close":
            return Answer(0, close=True)
        if k == "stall":  # no answer until released (or the client goes away)
            self.release.wait(self.seconds_limit())
            return Answer(0, close=True)
        if k == "truncate":
            body = self.body if self.body is not None else json.dumps(
                [{"id": i, "number": i, "title": f"issue {i}"} for i in range(1, 200)])
            return Answer(self.status or 200, [("Content-Type", "application/json;charset=utf-8")],
                          _bytes(body), close=True)
        if k == "big":  # `size` bytes (default 50 MB) of a body that is no JSON
            return Answer(self.status or 200, [("Content-Type", "application/json;charset=utf-8")],
                          b"A" * (self.size or 50 * 1024 * 1024))
        if k == "redirect":
            status = self.status or 302
            return Answer(status, [("Location", self._location(request))], b"")
        if k == "no_location":
            return Answer(self.status or 302, [], b"")
        if k == "html":
            status = self.status or 500
            body = self.body if self.body is not None else DEFAULT_HTML.format(
                status=status, reason=reason(status))
            return Answer(status, [("Content-Type", "text/html; charset=utf-8")], _bytes(body))
        if k == "bad_json":
            body = self.body if self.body is not None else '{"id": 1, "title": "trunc'
            return Answer(self.status or 200, [("Content-Type", "application/json;charset=utf-8")],
                          _bytes(body))
        if k == "empty":
            return Answer(self.status or 200, [("Content-Type", "application/json;charset=utf-8")],
                          b"")
        # error: a JSON error body as the server writes it
        status = self.status or 500
        body = json.dumps({"message": self.message if self.message is not None else reason(status),
                           "url": f"https://{request.host}/api/swagger"})
        return Answer(status, [("Content-Type", "application/json;charset=utf-8")], body.encode())

    @staticmethod
    def seconds_limit():
        """How long a stall holds at most, so that a forgotten one cannot hang the double."""
        return 120

    def _location(self, request):
        if isinstance(self.location, (list, tuple)):  # one Location per hop of a chain
            return self.location[min(self.hits, len(self.location)) - 1]
        if self.location is not None:
            return self.location(request) if callable(self.location) else self.location
        scheme = self.to_scheme or "https"
        host = self.to_host or request.host
        port = f":{request.port}" if self.to_host is None and request.port not in (None, 443) else ""
        return f"{scheme}://{host}{port}{request.target}"

    def __repr__(self):
        return (f"<Fault {self.kind} {self.method or '*'} {self.host or '*'}{self.path or ''} "
                f"hits={self.hits} times={self.times}>")


def _bytes(body):
    return body if isinstance(body, bytes) else body.encode()


class FaultTable:
    """Registered faults; the first active match answers, in order of registration."""

    def __init__(self):
        self._lock = threading.Lock()
        self._faults = []

    def add(self, fault):
        with self._lock:
            self._faults.append(fault)
        return fault

    def clear(self):
        with self._lock:
            self._faults = []

    def take(self, request):
        """The fault that answers `request` (its hit counted), or None."""
        with self._lock:
            for f in self._faults:
                if f.matches(request):
                    f.hits += 1
                    return f
        return None

    def __iter__(self):
        with self._lock:
            return iter(list(self._faults))
