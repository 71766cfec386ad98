"""HTTP/1.1 on one connection: reading requests and writing answers with Content-Length."""

import gzip
from http import HTTPStatus

GZIP_THRESHOLD = 100


class Headers:
    """Ordered header list with case-insensitive look-up."""

    def __init__(self, pairs=()):
        self._pairs = [(str(k), str(v)) for k, v in pairs]

    def get(self, name, default=None):
        name = name.lower()
        for k, v in self._pairs:
            if k.lower() == name:
                return v
        return default

    def get_all(self, name):
        name = name.lower()
        return [v for k, v in self._pairs if k.lower() == name]

    def __getitem__(self, name):
        value = self.get(name)
        if value is None:
            raise KeyError(name)
        return value

    def __contains__(self, name):
        return self.get(name) is not None

    def __iter__(self):
        return iter(k for k, _ in self._pairs)

    def __len__(self):
        return len(self._pairs)

    def items(self):
        return list(self._pairs)

    def set(self, name, value):
        self.remove(name)
        self._pairs.append((name, str(value)))

    def remove(self, name):
        self._pairs = [(k, v) for k, v in self._pairs if k.lower() != name.lower()]

    def __repr__(self):
        return f"Headers({self._pairs!r})"


class BadRequest(Exception):
    """The peer sent something that is not HTTP/1.1."""


class RawRequest:
    """One request as read from the wire."""

    def __init__(self, method, target, version, headers, body):
        self.method, self.target, self.version = method, target, version
        self.headers, self.body = headers, body


def _read_line(stream, limit=65536):
    line = stream.readline(limit + 1)
    if len(line) > limit:
        raise BadRequest("line too long")
    return line


def read_head(stream):
    """Read a request line and headers; None at a clean end of stream."""
    line = _read_line(stream)
    while line in (b"\r\n", b"\n"):
        line = _read_line(stream)
    if not line:
        return None
    parts = line.decode("latin-1").rstrip("\r\n").split(" ")
    if len(parts) != 3 or not parts[2].startswith("HTTP/"):
        raise BadRequest(f"bad request line {line!r}")
    pairs = []
    while True:
        h = _read_line(stream)
        if not h:
            raise BadRequest("end of stream inside headers")
        if h in (b"\r\n", b"\n"):
            break
        text = h.decode("latin-1").rstrip("\r\n")
        if ":" not in text:
            raise BadRequest(f"bad header line {h!r}")
        name, value = text.split(":", 1)
        pairs.append((name.strip(), value.strip()))
    return parts[0], parts[1], parts[2], Headers(pairs)


def read_request(stream, send_continue=None):
    """Read one full request (body by Content-Length or chunked); None at end of stream.

    `send_continue` is called before the body of a request that expects 100-continue."""
    head = read_head(stream)
    if head is None:
        return None
    method, target, version, headers = head
    if send_continue and headers.get("Expect", "").lower() == "100-continue":
        send_continue()
    body = b""
    if "chunked" in headers.get("Transfer-Encoding", "").lower():
        chunks = []
        while True:
            size = int(_read_line(stream).split(b";")[0].strip() or b"0", 16)
            if size == 0:
                while _read_line(stream) not in (b"\r\n", b"\n", b""):
                    pass
                break
            chunks.append(stream.read(size))
            _read_line(stream)
        body = b"".join(chunks)
    elif headers.get("Content-Length"):
        length = int(headers["Content-Length"])
        body = stream.read(length)
        if len(body) != length:
            raise BadRequest("end of stream inside body")
    return RawRequest(method, target, version, headers, body)


def reason(status):
    try:
        return HTTPStatus(status).phrase
    except ValueError:
        return "Unknown"


def accepts_gzip(request_headers):
    codings = request_headers.get("Accept-Encoding", "")
    return any(c.split(";")[0].strip().lower() == "gzip" for c in codings.split(","))


def encode_response(status, headers, body, *, head_only=False, gzip_ok=False, close=False):
    """Serialise an answer; bodies over the threshold are gzipped when the client asked."""
    headers = Headers(headers.items())
    # files are sent as stored, as servers do for content that is already packed
    packed = headers.get("Content-Type", "").startswith("application/octet-stream")
    if gzip_ok and len(body) > GZIP_THRESHOLD and not packed:
        body = gzip.compress(body, mtime=0)
        headers.set("Content-Encoding", "gzip")
        headers.set("Vary", "Accept-Encoding")
    headers.set("Content-Length", len(body))
    if close:
        headers.set("Connection", "close")
    lines = [f"HTTP/1.1 {status} {reason(status)}"]
    lines += [f"{k}: {v}" for k, v in headers.items()]
    out = ("\r\n".join(lines) + "\r\n\r\n").encode("utf-8")
    return out if head_only else out + body
