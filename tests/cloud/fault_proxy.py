#!/usr/bin/env python3
"""A small fault-injecting HTTP proxy for the cloud tests, on a loopback port of its own choosing.

It forwards every request to the service named on the command line and answers with the service's answer,
unless a rule in the rules file (re-read on every request) says otherwise. It appends one JSON line per
request to the log file: method, path, what it did, and the secrets it saw passing (tokens in answers, codes
and passwords in requests), so a test can look for them afterwards.

Rules: a JSON list of {"method": "POST", "path": "/api/v2/sync", "action": ..., "skip": N, "times": N}.
Actions: "drop" (close without forwarding), "drop-after" (forward, then close without answering),
"status-401" (answer 401 without forwarding), "short" (forward a push, keep only the first result),
"no-rev" (forward a push, remove rev from every result), "delay" (wait "seconds", then forward),
"stuck" (forward a pull, answer has_more true with the request's own cursor).
"""
import http.client
import http.server
import json
import socket
import sys
import threading
import time
import urllib.parse

upstream_host, upstream_port = sys.argv[1], int(sys.argv[2])
rules_path, log_path = sys.argv[3], sys.argv[4]
lock = threading.Lock()
seen = {}
current = {"text": None}


# A new rules file starts its counts afresh.
def load_rules():
    try:
        with open(rules_path) as f:
            text = f.read()
    except OSError:
        return []
    if text != current["text"]:
        current["text"] = text
        seen.clear()
    try:
        return json.loads(text)
    except ValueError:
        return []


def secrets_of(body):
    out = []
    try:
        j = json.loads(body or b"null")
    except ValueError:
        return out
    if isinstance(j, dict):
        for key in ("access_token", "refresh_token", "code", "password"):
            v = j.get(key)
            if isinstance(v, str) and len(v) >= 6:
                out.append(v)
    return out


class Proxy(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def pick(self, path):
        with lock:
            for i, rule in enumerate(load_rules()):
                if rule.get("method", self.command) != self.command or not path.startswith(rule.get("path", "")):
                    continue
                n = seen.get(i, 0)
                seen[i] = n + 1
                skip, times = rule.get("skip", 0), rule.get("times", 1)
                if skip <= n < skip + times:
                    return rule
        return None

    def record(self, path, action, status, secrets):
        with lock, open(log_path, "a") as f:
            f.write(json.dumps({"method": self.command, "path": path, "action": action, "status": status,
                                "secrets": secrets}) + "\n")

    def drop(self):
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def forward(self, body):
        c = http.client.HTTPConnection(upstream_host, upstream_port, timeout=60)
        headers = {k: v for k, v in self.headers.items() if k.lower() not in ("host", "connection")}
        c.request(self.command, self.path, body=body if self.command != "GET" else None, headers=headers)
        r = c.getresponse()
        data = r.read()
        c.close()
        return r.status, data

    def answer(self, status, data):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        path = urllib.parse.urlsplit(self.path).path
        rule = self.pick(path)
        action = rule["action"] if rule else "forward"
        secrets = secrets_of(body)
        if action == "drop":
            self.record(path, action, 0, secrets)
            return self.drop()
        if action == "status-401":
            self.record(path, action, 401, secrets)
            return self.answer(401, b'{"err": "The access token has expired."}')
        if action == "delay":
            time.sleep(rule.get("seconds", 10))
        status, data = self.forward(body)
        secrets += secrets_of(data)
        if action == "drop-after":
            self.record(path, action, 0, secrets)
            return self.drop()
        if action in ("short", "no-rev", "stuck") and status == 200:
            j = json.loads(data)
            if action == "short":
                j["results"] = j.get("results", [])[:1]
            elif action == "no-rev":
                for r in j.get("results", []):
                    r.pop("rev", None)
            else:
                query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
                j["cursor"] = int(query.get("cursor", ["0"])[0])
                j["has_more"] = True
            data = json.dumps(j).encode()
        self.record(path, action, status, secrets)
        self.answer(status, data)

    do_GET = handle_any
    do_POST = handle_any


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Proxy)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
