#!/usr/bin/env python3
"""The account panel of the real desktop window, driven like a user through WebKitWebDriver, against the
project's own service on loopback (run under with_session.sh --display: a private bus and keyring).

Opens the panel from the navigation, asks for a code, types it (the sixth digit signs in by itself), finds
the session in the keyring and nowhere in the data folder, switches sync on, closes the panel with Escape,
and signs out; before that, the home page shows the update and notice banners with their texts as text. Usage: account_journey_test.py PLYFORGE_DESKTOP PLYFORGE_SERVICE SCRATCH"""
import json
import os
import shutil
import socket
import subprocess
import sys
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cloud"))
from cloud_harness import Service, stop, wait_for  # noqa: E402

program, service_program, scratch = sys.argv[1], sys.argv[2], sys.argv[3]
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
data_dir = os.path.join(scratch, "data")
EMAIL = "panel@example.com"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


service = Service(service_program, scratch)
MARKUP_TITLE = "<b>Bold</b> & co"
assert service.operator("notice", "add", "--title", MARKUP_TITLE, "--body", "<img src=x onerror=alert(1)>",
                        "--pinned").returncode == 0
assert service.operator("version", "set", "9.0.0", "--url", "https://example.com/setup.exe").returncode == 0
port = free_port()
env = dict(os.environ, PLYFORGE_SERVICE_URL=f"http://127.0.0.1:{service.port}")
driver = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, env=env)
base = f"http://127.0.0.1:{port}"


def request(method, path, body=None):
    data = None if body is None else json.dumps(body).encode()
    req = urllib.request.Request(base + path, data=data, method=method, headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(req, timeout=60) as r:
            return json.load(r)["value"]
    except urllib.error.HTTPError as e:
        raise AssertionError(f"{method} {path}: {e.read().decode()}")


session = None
try:
    for _ in range(400):
        try:
            urllib.request.urlopen(base + "/status", timeout=1)
            break
        except OSError:
            time.sleep(0.05)
    caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
        "binary": program, "args": ["--automation", "--data-dir", data_dir]}}}}
    session = request("POST", "/session", caps)["sessionId"]

    def run(script, *args):
        return request("POST", f"/session/{session}/execute/sync", {"script": script, "args": list(args)})

    def find(css):
        return wait_for(css, lambda: (run("return !!document.querySelector(arguments[0])", css)
                                      and request("POST", f"/session/{session}/element",
                                                  {"using": "css selector", "value": css})), 30)

    def click(css):
        e = find(css)
        request("POST", f"/session/{session}/element/{list(e.values())[0]}/click", {})

    def type_into(css, text):
        e = find(css)
        request("POST", f"/session/{session}/element/{list(e.values())[0]}/value", {"text": text})

    def text_of(css):
        return run("const n = document.querySelector(arguments[0]); return n ? n.textContent : null", css)

    wait_for("the page", lambda: run("return document.documentElement.dataset.ready || ''"), 30)
    if run("return !!document.querySelector('.mode-prompt')"):  # the first-start question comes first
        click(".mode-choices button")
        wait_for("the mode prompt to close", lambda: not run("return !!document.querySelector('.mode-prompt')"), 10)
    # The home page's banners: the update and the pinned notice, its texts as text and never as markup.
    wait_for("the update banner", lambda: (text_of(".update-banner b") or "") == "New version 9.0.0", 30)
    banner = run("return document.querySelector('.update-banner').outerHTML")
    assert run("return document.querySelector('.update-banner a')?.href") == "https://example.com/setup.exe", banner
    wait_for("the notice banner", lambda: text_of(".notice-banner b") == MARKUP_TITLE, 30)
    assert run("return document.querySelectorAll('.notice-banner img, .notice-banner b b').length") == 0

    click(".nav-account")
    find(".account-box")
    assert text_of(".account-title") == "Sign In / Register", text_of(".account-title")
    assert run("return document.activeElement && document.activeElement.id") == "account-email"
    type_into("#account-email", EMAIL)
    click(".account-send")
    wait_for("the code message", lambda: text_of(".account-msg") == "Sandbox verification code generated", 30)
    code = wait_for("the sandbox code", lambda: service.code_for(EMAIL), 10)
    type_into("#account-code", code)  # the sixth digit signs in by itself
    wait_for("the signed-in panel", lambda: text_of(".account-id") == EMAIL, 30)
    assert text_of(".account-msg") in (None, "Signed in")

    stored = subprocess.run(["secret-tool", "lookup", "target", "CorvanePlyforge:member", "user", "CorvanePlyforge"],
                            capture_output=True, text=True).stdout
    session_record = json.loads(stored)
    assert sorted(session_record) == ["at", "phone", "rt"], sorted(session_record)
    for base_dir, _, files in os.walk(data_dir):
        for f in files:
            with open(os.path.join(base_dir, f), "rb") as fh:
                blob = fh.read()
            for secret in (session_record["at"], session_record["rt"]):
                assert secret.encode() not in blob, f"a token is stored in {f}"

    wait_for("the sync toggle", lambda: text_of(".account-sync-toggle") == "Turn on cloud sync", 30)
    click(".account-sync-toggle")
    wait_for("a finished sync", lambda: (text_of(".account-sync-status") or "").startswith("Synced · "), 30)
    assert text_of(".account-sync-toggle") == "Turn off cloud sync"

    request("POST", f"/session/{session}/actions", {"actions": [{"type": "key", "id": "k", "actions": [
        {"type": "keyDown", "value": "\ue00c"}, {"type": "keyUp", "value": "\ue00c"}]}]})
    wait_for("the panel to close on Escape", lambda: not run("return !!document.querySelector('.account-box')"), 10)
    click(".nav-account")
    click(".account-signout")
    wait_for("the panel to close", lambda: not run("return !!document.querySelector('.account-box')"), 10)
    assert json.loads(subprocess.run(["secret-tool", "lookup", "target", "CorvanePlyforge:member", "user",
                                      "CorvanePlyforge"], capture_output=True, text=True).stdout or "{}") == {}
    print("account journey passed")
finally:
    if session:
        try:
            request("DELETE", f"/session/{session}")
        except Exception:  # the window may already be gone
            pass
    stop(driver)
    service.close()
