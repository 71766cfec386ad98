"""Request validation against the published Forgejo API description (swagger.v1.json)."""

import json
import os
import re
from datetime import datetime
from urllib.parse import unquote

from . import multipart

# The published Forgejo 11 API description, kept beside the double so a clone tests on its own.
DEFAULT_SWAGGER = os.path.join(os.path.dirname(os.path.realpath(__file__)), "swagger.v1.json")

# Query names real servers accept without declaring them; vorl may send these and the
# server ignores them, so they are not violations.
TOLERATED_QUERY = {
    "issueListIssues": {"assignee", "milestone"},
}

_RFC3339 = re.compile(
    r"^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(\.\d+)?(Z|[+-]\d{2}:\d{2})$")
_INTEGER = re.compile(r"^[+-]?\d+$")
_GREEDY = {"filepath"}


def is_rfc3339(text):
    """True for an RFC 3339 date-time with a valid calendar date, time and offset."""
    m = _RFC3339.match(text) if isinstance(text, str) else None
    if not m:
        return False
    try:
        datetime(int(m[1]), int(m[2]), int(m[3]), int(m[4]), int(m[5]), min(int(m[6]), 59))
    except ValueError:
        return False
    if int(m[6]) > 60:
        return False
    if m[8] != "Z" and (int(m[8][1:3]) > 23 or int(m[8][4:6]) > 59):
        return False
    return True


def find_swagger():
    """Path of swagger.v1.json: $FORGE_SWAGGER, else the copy beside this module."""
    return os.environ.get("FORGE_SWAGGER") or DEFAULT_SWAGGER


class Operation:
    """One documented operation: method, path template and its parameters."""

    def __init__(self, method, template, doc, shared_params):
        self.method = method.upper()
        self.template = template
        self.id = doc.get("operationId", f"{self.method} {template}")
        params = list(shared_params) + list(doc.get("parameters", []))
        self.query = {p["name"]: p for p in params if p.get("in") == "query"}
        self.path_params = {p["name"]: p for p in params if p.get("in") == "path"}
        body = [p for p in params if p.get("in") == "body"]
        self.body_schema = body[0].get("schema") if body else None
        self.form = {p["name"]: p for p in params if p.get("in") == "formData"}
        self.consumes = doc.get("consumes", [])


class Route:
    """A path template compiled to per-segment matchers."""

    def __init__(self, template):
        self.template = template
        self.ops = {}
        self.matchers = []
        rank = []
        for seg in template.strip("/").split("/"):
            if re.fullmatch(r"\{[^{}]+\}", seg):
                name = seg[1:-1]
                self.matchers.append(("greedy" if name in _GREEDY else "param", name))
                rank.append(3 if name in _GREEDY else 2)
            elif "{" in seg:
                names = re.findall(r"\{([^{}]+)\}", seg)
                pattern = "".join(
                    "([^/]+?)" if part.startswith("{") else re.escape(part)
                    for part in re.split(r"(\{[^{}]+\})", seg) if part)
                self.matchers.append(("mixed", re.compile(pattern + "$"), names))
                rank.append(1)
            else:
                self.matchers.append(("literal", seg))
                rank.append(0)
        self.rank = tuple(rank)

    def match(self, segments):
        """Path parameters when `segments` (decoded) fit this template, else None."""
        params = {}
        i = 0
        for n, m in enumerate(self.matchers):
            if m[0] == "greedy":
                rest = segments[i:]
                if not rest or n != len(self.matchers) - 1:
                    return None
                params[m[1]] = "/".join(rest)
                return params
            if i >= len(segments):
                return None
            seg = segments[i]
            if m[0] == "literal":
                if seg != m[1]:
                    return None
            elif m[0] == "param":
                if seg == "":
                    return None
                params[m[1]] = seg
            else:
                hit = m[1].match(seg)
                if not hit:
                    return None
                params.update(zip(m[2], hit.groups()))
            i += 1
        return params if i == len(segments) else None


class Swagger:
    """The documented API: route look-up and request validation."""

    def __init__(self, path=None):
        with open(path or find_swagger(), encoding="utf-8") as f:
            self.doc = json.load(f)
        self.definitions = self.doc.get("definitions", {})
        self.routes = []
        for template, item in self.doc["paths"].items():
            route = Route(template)
            shared = item.get("parameters", [])
            for method, doc in item.items():
                if method == "parameters":
                    continue
                route.ops[method.upper()] = Operation(method, template, doc, shared)
            self.routes.append(route)
        self.by_id = {op.id: op for r in self.routes for op in r.ops.values()}

    def resolve(self, method, api_path):
        """(Operation, path params) for a request, or (None, reason) when undocumented.

        Literal segments win over parameters, as in the server's router, and a template
        that lacks the method gives way to a less specific one that has it.
        """
        segments = [unquote(s) for s in api_path.strip("/").split("/")] if api_path != "/" else []
        hits = []
        for route in self.routes:
            params = route.match(segments)
            if params is not None:
                hits.append((route.rank, route, params))
        if not hits:
            return None, "no such path in the API"
        hits.sort(key=lambda h: h[0])
        for _, route, params in hits:
            op = route.ops.get(method.upper())
            if op is not None:
                return op, params
        allowed = sorted({m for _, r, _ in hits for m in r.ops})
        return None, f"method not allowed (documented: {', '.join(allowed)})"

    # -- validation -------------------------------------------------------

    def validate_query(self, op, pairs):
        """Problems with the query pairs of a request for `op`."""
        problems = []
        tolerated = TOLERATED_QUERY.get(op.id, set())
        for name, value in pairs:
            param = op.query.get(name)
            if param is None:
                if name not in tolerated:
                    problems.append(f"query parameter {name!r} is not declared for {op.id}")
                continue
            problems += self._check_query_value(name, value, param)
        return problems

    def _check_query_value(self, name, value, param):
        kind = param.get("type")
        if kind == "array":
            items = param.get("items", {})
            fmt = param.get("collectionFormat", "csv")
            values = value.split(",") if fmt == "csv" else [value]
            return [p for v in values for p in self._check_query_value(name, v, items)]
        if kind == "integer" and not _INTEGER.match(value):
            return [f"query parameter {name!r} must be an integer, got {value!r}"]
        if kind == "boolean" and value not in ("true", "false", "1", "0", "t", "f", "TRUE", "FALSE",
                                               "True", "False", "T", "F"):
            return [f"query parameter {name!r} must be a boolean, got {value!r}"]
        enum = param.get("enum")
        if enum and value not in enum:
            return [f"query parameter {name!r} must be one of {enum}, got {value!r}"]
        return []

    def validate_body(self, op, headers, body, parsed, json_error):
        """Problems with the body of a request for `op`."""
        if not body:
            return []
        if op.form:
            return self._check_form(op, headers, body)
        if op.body_schema is None:
            return [f"{op.id} takes no request body, got {len(body)} bytes"]
        problems = []
        ctype = headers.get("Content-Type", "")
        if ctype.split(";")[0].strip().lower() != "application/json":
            problems.append(f"request body sent with Content-Type {ctype!r}, not application/json")
        if json_error is not None:
            return problems + [f"request body is not JSON: {json_error}"]
        return problems + self.check_value(parsed, op.body_schema, "body")

    def _check_form(self, op, headers, body):
        """Problems with a form body: a declared media type, and for multipart/form-data a
        well-framed body whose parts are declared form fields, files with a file name."""
        ctype = headers.get("Content-Type", "")
        kind = ctype.split(";")[0].strip().lower()
        if kind not in op.consumes:
            return [f"request body sent with Content-Type {ctype!r}, not one of {op.consumes}"]
        if kind != "multipart/form-data":
            return []
        try:
            parts = multipart.parse(ctype, body)
        except ValueError as e:
            return [f"multipart body: {e}"]
        problems = []
        for part in parts:
            param = op.form.get(part.name)
            if param is None:
                problems.append(f"form field {part.name!r} is not declared for {op.id}")
            elif param.get("type") == "file" and part.filename is None:
                problems.append(f"form field {part.name!r} is a file but its part has no filename")
        return problems

    def _deref(self, schema):
        while isinstance(schema, dict) and "$ref" in schema:
            schema = self.definitions[schema["$ref"].split("/")[-1]]
        return schema or {}

    def check_value(self, value, schema, where):
        """Problems with a JSON value against a schema; null is accepted anywhere."""
        schema = self._deref(schema)
        if value is None or not schema:
            return []
        kind = schema.get("type")
        if kind == "object" or (kind is None and "properties" in schema):
            if not isinstance(value, dict):
                return [f"{where} must be an object, got {_json_type(value)}"]
            props = schema.get("properties", {})
            extra = schema.get("additionalProperties")
            problems = []
            for key, member in value.items():
                if key in props:
                    problems += self.check_value(member, props[key], f"{where}.{key}")
                elif isinstance(extra, dict):
                    problems += self.check_value(member, extra, f"{where}.{key}")
                elif extra is not True:
                    problems.append(f"{where}.{key} is not a member of {_schema_name(schema)}")
            return problems
        if kind == "array":
            if not isinstance(value, list):
                return [f"{where} must be an array, got {_json_type(value)}"]
            items = schema.get("items") or {}
            return [p for i, v in enumerate(value) for p in self.check_value(v, items, f"{where}[{i}]")]
        if kind == "string":
            if not isinstance(value, str):
                return [f"{where} must be a string, got {_json_type(value)}"]
            if schema.get("format") == "date-time" and not is_rfc3339(value):
                return [f"{where} must be an RFC 3339 date-time, got {value!r}"]
            if schema.get("enum") and value not in schema["enum"]:
                return [f"{where} must be one of {schema['enum']}, got {value!r}"]
            return []
        if kind == "integer":
            if isinstance(value, bool) or not isinstance(value, int):
                return [f"{where} must be an integer, got {_json_type(value)}"]
            return []
        if kind == "number":
            if isinstance(value, bool) or not isinstance(value, (int, float)):
                return [f"{where} must be a number, got {_json_type(value)}"]
            return []
        if kind == "boolean":
            if not isinstance(value, bool):
                return [f"{where} must be a boolean, got {_json_type(value)}"]
            return []
        return []


def _schema_name(schema):
    return schema.get("x-go-name") or schema.get("description", "the schema").split(" ")[0]


_JSON_TYPES = ((bool, "boolean"), (int, "integer"), (float, "number"), (str, "string"),
               (list, "array"), (dict, "object"))


def _json_type(value):
    return next((name for kind, name in _JSON_TYPES if isinstance(value, kind)), "null")
