"""multipart/form-data bodies (RFC 7578) read strictly, so that a client that frames its
parts wrongly is caught: every part between boundaries, CR LF line ends, a closing boundary
and nothing but an optional CR LF after it."""

import re


class Part:
    def __init__(self, name, filename, headers, data):
        self.name, self.filename, self.headers, self.data = name, filename, headers, data


def boundary_of(content_type):
    """The boundary of a multipart/form-data Content-Type; ValueError when there is none."""
    kind, _, params = (content_type or "").partition(";")
    if kind.strip().lower() != "multipart/form-data":
        raise ValueError(f"Content-Type {content_type!r} is not multipart/form-data")
    m = re.search(r'boundary=(?:"([^"]+)"|([^;\s]+))', params)
    if not m:
        raise ValueError("multipart/form-data without a boundary")
    return (m[1] or m[2]).encode("latin-1")


def _disposition(value):
    kind, _, rest = value.partition(";")
    if kind.strip().lower() != "form-data":
        raise ValueError(f"part disposition {kind.strip()!r} is not form-data")
    fields = dict((k.lower(), v) for k, v in re.findall(r';?\s*([\w*-]+)="((?:[^"\\]|\\.)*)"',
                                                           ";" + rest))
    if "name" not in fields:
        raise ValueError("a part without a name")
    return fields["name"], fields.get("filename")


def parse(content_type, body):
    """The parts of a multipart/form-data body; ValueError saying what is wrong."""
    boundary = b"--" + boundary_of(content_type)
    if not body.startswith(boundary + b"\r\n"):
        raise ValueError("the body does not start with the boundary")
    parts = []
    pos = len(boundary) + 2
    while True:
        end = body.find(b"\r\n" + boundary, pos)
        if end < 0:
            raise ValueError("no closing boundary (the body was cut short)")
        head_end = body.find(b"\r\n\r\n", pos, end + 2)
        if head_end < 0:
            raise ValueError("a part without a blank line after its headers")
        headers = {}
        for line in body[pos:head_end].split(b"\r\n"):
            name, sep, value = line.decode("utf-8", "replace").partition(":")
            if not sep:
                raise ValueError(f"bad part header line {line!r}")
            headers[name.strip().lower()] = value.strip()
        if "content-disposition" not in headers:
            raise ValueError("a part without Content-Disposition")
        name, filename = _disposition(headers["content-disposition"])
        parts.append(Part(name, filename, headers, body[head_end + 4:end]))
        after = end + 2 + len(boundary)
        if body[after:after + 2] == b"--":
            if body[after + 2:] not in (b"", b"\r\n"):
                raise ValueError("bytes after the closing boundary")
            return parts
        if body[after:after + 2] != b"\r\n":
            raise ValueError("a boundary not followed by CR LF")
        pos = after + 2
