"""The forge double's network side: a CONNECT proxy and a direct TLS port, both serving the
forge application over HTTP/1.1 with keep-alive, and a plain-http port for local instances
(http://localhost:PORT)."""

import itertools
import json
import socket
import ssl
import threading
import time
import traceback
from email.utils import formatdate

from .app import ForgeApp
from . import downloads
from .certs import CertAuthority
from .faults import FaultTable
from .git_http import GitHttp, route as git_route
from .records import Request, RequestLog
from .store import ForgeState
from .swagger import Swagger
from .wire import BadRequest, Headers, accepts_gzip, encode_response, read_request, reason

IDLE_TIMEOUT = 120
DIRECT_HOST = "127.0.0.1"


class ForgeServer:
    """CA, proxy port and direct port around one ForgeState.

    `proxy_url` ("http://127.0.0.1:PORT") is for https_proxy; `direct_port` serves host
    127.0.0.1 over TLS directly; `plain_port` serves plain http, the host taken from the Host
    header; `ca_file` is the CA certificate to trust. `tls_faults` maps a host name to a broken
    certificate it presents instead (see CertAuthority.faulty_context).
    """

    def __init__(self, workdir, swagger_path=None):
        self.ca = CertAuthority(workdir)
        self.swagger = Swagger(swagger_path)
        self.state = ForgeState()
        self.log = RequestLog()
        self.faults = FaultTable()
        self.app = ForgeApp(self.state)
        self.git = GitHttp(workdir)
        self._expected = []          # [substring, times seen]
        self._expect_lock = threading.Lock()
        self._conn_ids = itertools.count(1)
        self._stopping = threading.Event()
        self._open = set()
        self._open_lock = threading.Lock()
        self._proxy = self._listen()
        self._direct = self._listen()
        self._plain = self._listen()
        self.tls_faults = {}
        self.ca.server_context(DIRECT_HOST)

    # -- life cycle ---------------------------------------------------------------

    @staticmethod
    def _listen():
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind(("127.0.0.1", 0))
        sock.listen(64)
        return sock

    @property
    def proxy_port(self):
        return self._proxy.getsockname()[1]

    @property
    def proxy_url(self):
        return f"http://127.0.0.1:{self.proxy_port}"

    @property
    def direct_port(self):
        return self._direct.getsockname()[1]

    @property
    def plain_port(self):
        return self._plain.getsockname()[1]

    @property
    def ca_file(self):
        return self.ca.ca_file

    def start(self):
        for sock, serve in ((self._proxy, self._serve_proxy), (self._direct, self._serve_direct),
                            (self._plain, self._serve_plain)):
            threading.Thread(target=self._accept_loop, args=(sock, serve), daemon=True).start()
        return self

    def stop(self):
        self._stopping.set()
        for sock in (self._proxy, self._direct, self._plain):
            try:
                sock.close()
            except OSError:
                pass
        with self._open_lock:
            for conn in list(self._open):
                try:
                    conn.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def _accept_loop(self, listener, serve):
        while not self._stopping.is_set():
            try:
                conn, _ = listener.accept()
            except OSError:
                return
            threading.Thread(target=self._guarded, args=(serve, conn), daemon=True).start()

    def _guarded(self, serve, conn):
        with self._open_lock:
            self._open.add(conn)
        try:
            conn.settimeout(IDLE_TIMEOUT)
            serve(conn)
        except (OSError, ssl.SSLError, BadRequest, ValueError):
            pass
        finally:
            with self._open_lock:
                self._open.discard(conn)
            try:
                conn.close()
            except OSError:
                pass

    # -- connections --------------------------------------------------------------

    def _serve_proxy(self, conn):
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = conn.recv(4096)
            if not chunk:
                return
            head += chunk
            if len(head) > 65536:
                return
        line = head.split(b"\r\n", 1)[0].decode("latin-1")
        parts = line.split(" ")
        if len(parts) != 3 or parts[0] != "CONNECT":
            conn.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n"
                         b"Connection: close\r\n\r\n")
            return
        host, port = _split_authority(parts[1])
        conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        self._serve_tls(conn, host, port)

    def _serve_direct(self, conn):
        self._serve_tls(conn, DIRECT_HOST, self.direct_port)

    def _serve_tls(self, conn, host, port):
        kind = self.tls_faults.get(host.lower())
        ctx = self.ca.faulty_context(host, kind) if kind else self.ca.server_context(host)
        tls = ctx.wrap_socket(conn, server_side=True)
        self._serve_stream(tls, lambda headers: host, port)

    def _serve_plain(self, conn):
        self._serve_stream(conn, lambda headers: _split_authority(headers.get("Host", ""))[0],
                           self.plain_port)

    def _serve_stream(self, sock, host_of, port):
        conn_id = next(self._conn_ids)
        self.log.add_connection(conn_id)
        stream = sock.makefile("rb")
        while True:
            raw = read_request(stream, lambda: sock.sendall(b"HTTP/1.1 100 Continue\r\n\r\n"))
            if raw is None:
                return
            request = Request(raw.method, host_of(raw.headers), port, raw.target, raw.headers,
                              raw.body, conn_id)
            status, headers, body, close = self.handle(request)
            if close:
                if body:  # the head and half of the body, then the connection drops
                    whole = encode_response(status, headers, body, head_only=False, gzip_ok=False,
                                            close=True)
                    sock.sendall(whole[:len(whole) - len(body) // 2])
                return
            keep = (raw.version == "HTTP/1.1"
                    and raw.headers.get("Connection", "").lower() != "close")
            sock.sendall(encode_response(status, headers, body, head_only=raw.method == "HEAD",
                                         gzip_ok=accepts_gzip(raw.headers), close=not keep))
            if not keep:
                return

    # -- one request --------------------------------------------------------------

    def expect_violation(self, text):
        """Let violations containing `text` through to the forge; see Forge.expect_violation."""
        with self._expect_lock:
            entry = [text, 0]
            self._expected.append(entry)
            return entry

    def clear_expectations(self):
        with self._expect_lock:
            self._expected = []

    def unmet_expectations(self):
        with self._expect_lock:
            return [t for t, n in self._expected if n == 0]

    def _is_expected(self, text):
        with self._expect_lock:
            for entry in self._expected:
                if entry[0] in text:
                    entry[1] += 1
                    return True
        return False

    def validate(self, request):
        """(operation id or None, path params, problems) for a request."""
        if request.api_path is None:
            return None, {}, ["path is outside the API (/api/v1)"]
        if request.api_path == "/":
            if request.method in ("GET", "HEAD"):
                return None, {}, []
            return None, {}, ["the API root takes only GET and HEAD"]
        op, found = self.swagger.resolve(request.method, request.api_path)
        if op is None:
            return None, {}, [found]
        problems = self.swagger.validate_query(op, request.query)
        problems += server_pitfalls(op.id, request.query)
        problems += self.swagger.validate_body(op, request.headers, request.body, request.json,
                                               request.json_error)
        return op.id, found, problems

    def handle(self, request):
        """Log, validate, apply faults and answer: (status, headers, body, close); the request
        keeps when its handling started and finished."""
        request.started = time.monotonic()
        try:
            return self._handle(request)
        finally:
            request.finished = time.monotonic()

    def _handle(self, request):
        self.log.add(request)
        is_git = request.api_path is None and git_route(request.path) is not None
        is_page = request.api_path is None and downloads.route(request.path)
        op_id, params, problems = (None, {}, []) if is_git or is_page else self.validate(request)
        unexpected = []
        for p in problems:
            text = f"{request.method} {request.target} (host {request.host}): {p}"
            request.violations.append(text)
            if not self._is_expected(text):
                unexpected.append(text)
                self.log.add_violation(text)
        fault = self.faults.take(request)
        if fault is not None:
            request.fault = fault
            answer = fault.answer(request, reason)
            if answer is not None:
                request.status = answer.status
                return answer.status, _headers(answer.headers), answer.body, answer.close
        if unexpected:
            request.status = 400
            body = json.dumps({"message": "request does not match the API: " + "; ".join(unexpected),
                               "url": f"https://{request.host}/api/swagger"}).encode()
            return 400, _headers([("Content-Type", "application/json;charset=utf-8")]), body, False
        try:
            if is_git:
                answer = self.git.serve(request, self.state.host(request.host))
            elif is_page:
                answer = downloads.serve(request, self.state.host(request.host))
            else:
                answer = self.app.dispatch(request, op_id, params)
        except Exception:  # a bug in the double must fail the test, not hang the client
            self.log.add_error(f"{request.method} {request.target}: {traceback.format_exc()}")
            request.status = 500
            return 500, _headers([]), b"forge double error", False
        request.status = answer.status
        # a "cut" fault: the forge's own answer, dropped halfway through its body
        cut = fault is not None and fault.kind == "cut"
        return answer.status, _headers(answer.headers), answer.body, cut


def server_pitfalls(op_id, query):
    """Requests the API description allows that the real server answers wrongly."""
    names = {name for name, _ in query}
    if op_id == "issueSearchIssues" and "q" in names and "review_requested" in names:
        # With keywords the server asks its indexer, which misses team review requests.
        return ["q together with review_requested: the keyword index misses team review requests"]
    return []


def _headers(pairs):
    h = Headers(pairs)
    h.set("Date", _http_date())
    h.set("X-Content-Type-Options", "nosniff")
    return h


def _http_date():
    return formatdate(usegmt=True)


def _split_authority(authority):
    if authority.startswith("["):
        host, _, rest = authority[1:].partition("]")
        port = rest[1:] if rest.startswith(":") else "443"
    else:
        host, _, port = authority.rpartition(":")
        if not host:
            host, port = authority, "443"
    return host.lower(), int(port or 443)
