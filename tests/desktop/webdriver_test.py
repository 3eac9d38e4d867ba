#!/usr/bin/env python3
"""The real desktop window driven like a user through WebKitWebDriver (run under with_session.sh --display).

The program is started by the driver with --automation, the test-only switch that lets a WebDriver session
take over the main window. Checks the desktop shell flag, the frozen bridge object and its calls into the
host (Secret Service, device key), an error sentence coming back through invoke, a screenshot, and a second
copy started beside the first on the same data that lists the record the first one saved.
"""
import base64
import json
import shutil
import socket
import subprocess
import sys
import time
import urllib.error
import urllib.request

program = sys.argv[1]
data_dir = sys.argv[2]
shutil.rmtree(data_dir, ignore_errors=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


port = free_port()
driver = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
base = f"http://127.0.0.1:{port}"
drivers = [driver]


def request(method, path, body=None, at=None):
    data = None if body is None else json.dumps(body).encode()
    req = urllib.request.Request((at or base) + path, data=data, method=method, headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(req, timeout=60) as r:
            return json.load(r)["value"]
    except urllib.error.HTTPError as e:
        raise AssertionError(f"{method} {path}: {e.read().decode()}")


failures = []


def check(what, got, want):
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


session = None
sessions_open = []
try:
    for _ in range(200):
        try:
            urllib.request.urlopen(base + "/status", timeout=1)
            break
        except OSError:
            time.sleep(0.05)
    caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
        "binary": program, "args": ["--automation", "--data-dir", data_dir]}}}}
    value = request("POST", "/session", caps)
    session = value["sessionId"]
    check("browser name", value["capabilities"]["browserName"], "plyforge-desktop")
    check("browser version", value["capabilities"]["browserVersion"], "3.22.4")

    def run(script, *args):
        return request("POST", f"/session/{session}/execute/sync", {"script": script, "args": list(args)})

    def run_async(script, *args):
        return request("POST", f"/session/{session}/execute/async", {"script": script, "args": list(args)})

    for _ in range(400):
        if run("return document.documentElement.dataset.ready || ''"):
            break
        time.sleep(0.05)
    check("address", request("GET", f"/session/{session}/url"), "plyforge://plyforge.localhost/index.html")
    check("title", request("GET", f"/session/{session}/title"), "Plyforge OS")
    check("desktop shell flag", run("return document.documentElement.getAttribute('data-shell')"), "desktop")
    check("bridge", run("""const d = window.CVDesktop;
        return [Object.isFrozen(d), Object.keys(d).sort().join(','), d.apiBase().startsWith('https://'),
                'postAppNotice' in d, delete window.CVDesktop, window.CVDesktop === d]"""),
          [True, "apiBase,deviceIdV2,devicePublicKey,saveFile,secureDelete,secureGet,secureSet,signDeviceChallenge",
           True, False, False, True])
    done = "const done = arguments[arguments.length - 1];"
    check("secure storage through the bridge", run_async(done + """(async () => {
        const d = window.CVDesktop;
        await d.secureSet('member', '{"rt":"r1"}');
        const got = await d.secureGet('member');
        await d.secureDelete('member');
        done([got, await d.secureGet('member')]);
    })().catch((e) => done(['failed', String(e)]));"""), ['{"rt":"r1"}', None])
    check("device key through the bridge", run_async(done + """(async () => {
        const d = window.CVDesktop;
        const [id, pub, sig] = [await d.deviceIdV2(), await d.devicePublicKey(), await d.signDeviceChallenge('qkrtz-device-login-v2|42|abc')];
        done([id.length, /^k[0-9a-f]{64}$/.test(id), pub.length, atob(sig).charCodeAt(0)]);
    })().catch((e) => done(['failed', String(e)]));"""), [65, True, 124, 0x30])
    check("an error sentence comes back as the rejection", run_async(done + """
        window.CVDesktop.secureSet('bad key', 'x').then(() => done('resolved'), (e) => done(String(e)));"""),
          "Invalid secure storage key name")
    png = base64.b64decode(request("GET", f"/session/{session}/screenshot"))
    check("screenshot is a PNG", png[:8], b"\x89PNG\r\n\x1a\n")

    # A second copy of the program, started beside the first on the same data: what one saves, the other sees.
    # One driver drives one window, so the second copy gets a driver of its own.
    port2 = free_port()
    drivers.append(subprocess.Popen(["WebKitWebDriver", f"--port={port2}"], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL))
    base2 = f"http://127.0.0.1:{port2}"
    for _ in range(200):
        try:
            urllib.request.urlopen(base2 + "/status", timeout=1)
            break
        except OSError:
            time.sleep(0.05)
    second = request("POST", "/session", caps, at=base2)["sessionId"]
    sessions_open.append((second, base2))
    invoke = done + """import('/js/invoke.js').then(({ invoke }) => invoke(arguments[0], arguments[1]))
        .then((r) => done(r), (e) => done('failed: ' + String(e.message ?? e)));"""
    added = request("POST", f"/session/{session}/execute/async",
                    {"script": invoke, "args": ["records.add", {"key": "t1"}]})
    check("the first window saved a record", isinstance(added, dict) and added.get("ok"), True)
    request("POST", f"/session/{second}/execute/async", {"script": invoke, "args": ["app.refresh", {}]}, at=base2)
    mine = request("POST", f"/session/{session}/execute/async", {"script": invoke, "args": ["records.list", {}]})
    theirs = request("POST", f"/session/{second}/execute/async", {"script": invoke, "args": ["records.list", {}]},
                     at=base2)
    check("both windows list the same saved records", theirs, mine)
    check("the saved record is there", isinstance(mine, dict) and mine.get("count", 0) >= 1, True)
finally:
    for s, at in [(session, base)] + sessions_open:
        if s:
            try:
                request("DELETE", f"/session/{s}", at=at)
            except AssertionError:
                pass
    for d in drivers:
        d.terminate()
        d.wait(timeout=30)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("the desktop window answered the WebDriver session as expected")
