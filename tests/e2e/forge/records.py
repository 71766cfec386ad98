"""The request log: every request the double answered, and the connections they came on."""

import json
import threading
from urllib.parse import parse_qsl, unquote

API_PREFIX = "/api/v1"


def api_relative(path):
    """The path without the /api/v1 prefix ("/" for the API root); None outside the API."""
    if path == API_PREFIX:
        return "/"
    if path.startswith(API_PREFIX + "/"):
        return path[len(API_PREFIX):]
    return None


class Request:
    """One logged request.

    Attributes: method, host, port, path (raw, e.g. "/api/v1/repos/team/tool/issues"),
    api_path (same without "/api/v1", or None), raw_query (text after "?", "" if none),
    query (ordered list of decoded (name, value) pairs), headers (case-insensitive),
    body (bytes), json (parsed body, or None when empty or not JSON), status (answered),
    connection (id of the TLS connection), fault (the fault that answered it, or None),
    violations (validation problems found in it), started and finished (time.monotonic() when
    the double began and ended handling it, delays included).
    """

    def __init__(self, method, host, port, target, headers, body, connection):
        self.method = method
        self.host = host
        self.port = port
        self.target = target
        path, _, query = target.partition("?")
        self.path = path
        self.api_path = api_relative(path)
        self.raw_query = query
        self.query = parse_qsl(query, keep_blank_values=True)
        self.headers = headers
        self.body = body
        self.json = None
        self.json_error = None
        if body:
            try:
                self.json = json.loads(body)
            except ValueError as e:
                self.json_error = str(e)
        self.connection = connection
        self.status = None
        self.fault = None
        self.violations = []
        self.started = self.finished = None

    @property
    def segments(self):
        """Decoded path segments below /api/v1."""
        if self.api_path is None:
            return []
        return [unquote(s) for s in self.api_path.strip("/").split("/")] if self.api_path != "/" else []

    def query_value(self, name, default=None):
        """The first value of a query parameter."""
        for k, v in self.query:
            if k == name:
                return v
        return default

    def query_dict(self):
        """Query as a dict (last value wins)."""
        return dict(self.query)

    @property
    def token(self):
        """The token of an "Authorization: token X" header, or None."""
        auth = self.headers.get("Authorization")
        if not auth:
            return None
        scheme, _, value = auth.partition(" ")
        return value.strip() if scheme.lower() in ("token", "bearer") else ""

    def url(self):
        port = "" if self.port in (None, 443) else f":{self.port}"
        return f"https://{self.host}{port}{self.target}"

    def __repr__(self):
        return f"<{self.method} {self.host}{self.target} -> {self.status} conn={self.connection}>"


def _normalise_prefix(prefix):
    if prefix is None:
        return None
    return prefix if prefix.startswith("/") else "/" + prefix


class RequestLog:
    """Thread-safe list of requests and connection ids."""

    def __init__(self):
        self._lock = threading.Lock()
        self._requests = []
        self._violations = []
        self._errors = []
        self._connections = []

    def add_error(self, text):
        with self._lock:
            self._errors.append(text)

    @property
    def errors(self):
        """Crashes of the double itself (a bug here, not in the client)."""
        with self._lock:
            return list(self._errors)

    def add(self, request):
        with self._lock:
            self._requests.append(request)

    def add_violation(self, text):
        with self._lock:
            self._violations.append(text)

    def add_connection(self, conn_id):
        with self._lock:
            self._connections.append(conn_id)

    def take_violations(self):
        """Violations so far, forgotten so that they no longer fail the test."""
        with self._lock:
            found, self._violations = self._violations, []
            return found

    def clear(self, violations=False):
        with self._lock:
            self._requests = []
            self._connections = []
            if violations:
                self._violations = []
                self._errors = []

    @property
    def requests(self):
        with self._lock:
            return list(self._requests)

    @property
    def violations(self):
        with self._lock:
            return list(self._violations)

    @property
    def opened_connections(self):
        with self._lock:
            return list(self._connections)

    def requests_for(self, method=None, path_prefix=None, host=None):
        """Requests filtered by method, path prefix (API-relative, or full when it starts with
        /api/) and host."""
        prefix = _normalise_prefix(path_prefix)
        out = []
        for r in self.requests:
            if method is not None and r.method != method.upper():
                continue
            if host is not None and r.host != host:
                continue
            if prefix is not None:
                if prefix.startswith(API_PREFIX + "/") or prefix == API_PREFIX:
                    base = r.path
                else:
                    base = r.api_path
                if base is None or not base.startswith(prefix):
                    continue
            out.append(r)
        return out

    def connections(self):
        """Distinct connection ids that carried requests, in order of first use."""
        seen = []
        for r in self.requests:
            if r.connection not in seen:
                seen.append(r.connection)
        return seen
