#!/usr/bin/env python3
"""A host killed (SIGKILL) while it autosaves the nesting job: the next start opens the last acknowledged draft.

Runs against the page's two real hosts, each started as the user starts it:
  draft_kill_test.py serve PLYFORGE DATA_DIR [TRIALS]            `plyforge serve` over loopback HTTP
  draft_kill_test.py desktop PLYFORGE_DESKTOP DATA_DIR [TRIALS]  the desktop window (WebKitWebDriver with
                                                                 --automation; under with_session.sh --display)

Every trial starts the program on the same data folder and opens the tee's nesting job through the channel, as
the page does ("Continue previous nesting"). A client thread then moves the part again and again; a move counts
as acknowledged once the page's next request sees "Nesting autosaved". The main thread kills the program by its
process id at a random moment while the client keeps going, and the next trial's start must find the last
acknowledged position or the one in flight — never a corrupt, empty or older draft.
"""
import http.client
import json
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time
import urllib.error
import urllib.request

REQUEST_S = 60
START_S = 60
SHOP_SIZES = {"t1_Cm": "45", "t1_Cb": "20", "t1_L": "10"}
# Positions cycle through a strip of the sheet kept free for them, so every move is a change.
STRIP_MM = 40


class Refused(Exception):
    """The engine answered with an error sentence."""


class Gone(Exception):
    """The program no longer answers (it was killed)."""


def deadline_loop(seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        yield
    raise AssertionError(f"{what} within {seconds} s")


class ServeHost:
    """`plyforge serve` on the data folder; the channel is POST /ipc/<name> with the run's token cookie."""

    def __init__(self, program, data_dir):
        self.program, self.data_dir, self.proc = program, data_dir, None

    def start(self):
        self.proc = subprocess.Popen([self.program, "serve", "--data-dir", self.data_dir],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        found = {"seen": threading.Event()}
        threading.Thread(target=self._read_address, args=(found,), daemon=True).start()
        if not found["seen"].wait(START_S) or "url" not in found:
            raise AssertionError(f"plyforge serve printed no address within {START_S} s")
        m = re.match(r"http://127\.0\.0\.1:(\d+)/start\?token=(\w+)", found["url"])
        self.base, self.token = f"http://127.0.0.1:{m.group(1)}", m.group(2)

    def _read_address(self, found):
        for line in self.proc.stdout:
            m = re.search(r"(http://127\.0\.0\.1:\d+/\S*)", line)
            if m:
                found["url"] = m.group(1)
                break
        found["seen"].set()
        # The rest of the output is read so that the program never blocks on a full pipe.
        for _ in self.proc.stdout:
            pass

    def call(self, name, args):
        req = urllib.request.Request(f"{self.base}/ipc/{name}", data=json.dumps(args).encode(), method="POST",
                                     headers={"Content-Type": "application/json",
                                              "Cookie": f"pf_token={self.token}"})
        try:
            with urllib.request.urlopen(req, timeout=REQUEST_S) as r:
                return json.load(r)
        except urllib.error.HTTPError as e:
            body = e.read().decode()
            try:
                raise Refused(json.loads(body).get("error", body)) from None
            except ValueError:
                raise Refused(body) from None
        except (OSError, http.client.HTTPException) as e:
            raise Gone(str(e)) from None

    def kill(self):
        os.kill(self.proc.pid, signal.SIGKILL)
        self.proc.wait()

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=30)


class DesktopHost:
    """The desktop program started by WebKitWebDriver; the channel is the page's own invoke()."""

    INVOKE = """const done = arguments[arguments.length - 1];
        import('/js/invoke.js').then(({ invoke }) => invoke(arguments[0], arguments[1]))
          .then((r) => done({ ok: r }), (e) => done({ error: String(e.message ?? e) }));"""

    def __init__(self, program, data_dir):
        self.program, self.data_dir, self.driver, self.pid = program, data_dir, None, None

    def _request(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=REQUEST_S) as r:
                return json.load(r)["value"]
        except (OSError, ValueError, http.client.HTTPException) as e:
            raise Gone(str(e)) from None

    def start(self):
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        self.driver = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        self.base = f"http://127.0.0.1:{port}"
        for _ in deadline_loop(START_S, "WebKitWebDriver did not answer"):
            try:
                urllib.request.urlopen(self.base + "/status", timeout=1)
                break
            except OSError:
                time.sleep(0.02)
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": self.program, "args": ["--automation", "--data-dir", self.data_dir]}}}}
        self.session = self._request("POST", "/session", caps)["sessionId"]
        self.pid = self._program_pid()
        for _ in deadline_loop(START_S, "the desktop page never became ready"):
            if self._request("POST", f"/session/{self.session}/execute/sync",
                             {"script": "return document.documentElement.dataset.ready || ''", "args": []}):
                break
            time.sleep(0.02)

    def _program_pid(self):
        # The program is the driver's own child: the one process this test started through it.
        for task in os.listdir(f"/proc/{self.driver.pid}/task"):
            with open(f"/proc/{self.driver.pid}/task/{task}/children") as f:
                for pid in f.read().split():
                    if os.path.realpath(f"/proc/{pid}/exe") == os.path.realpath(self.program):
                        return int(pid)
        raise AssertionError("the driver started no desktop program")

    def call(self, name, args):
        r = self._request("POST", f"/session/{self.session}/execute/async",
                          {"script": self.INVOKE, "args": [name, args]})
        if not isinstance(r, dict):
            raise Gone(f"no answer to {name}: {r!r}")
        if "error" in r:
            raise Refused(r["error"])
        return r["ok"]

    def kill(self):
        os.kill(self.pid, signal.SIGKILL)
        self._stop_driver()

    def _stop_driver(self):
        if self.driver and self.driver.poll() is None:
            self.driver.terminate()
            self.driver.wait(timeout=30)

    def close(self):
        if self.driver and self.driver.poll() is None:
            try:
                self._request("DELETE", f"/session/{self.session}")
            except Gone:
                pass
        self._stop_driver()


def settled(host):
    """The view once the page's requests have collected the last autosave (the acknowledgement)."""
    for _ in deadline_loop(REQUEST_S, "the autosave never settled"):
        view = host.call("nesting.view", {})["view"]
        if view["saveState"] == "saved":
            return view
        if view["saveState"] == "failed":
            raise AssertionError("the autosave failed: " + view["saveText"])


def first_job(host):
    """CNC mode, the tee with shop sizes, nested on a sheet wide enough for the strip of positions."""
    host.call("app.setMode", {"mode": "AUTO"})
    host.call("component.open", {"key": "t1", "enter": True})
    for field, value in SHOP_SIZES.items():
        host.call("component.set", {"key": "t1", "id": field, "value": value})
    host.call("app.save", {})
    view = host.call("nesting.open", {})["view"]
    assert len(view["parts"]) + len(view["tray"]) == 1, view
    host.call("nesting.act", {"type": "auto", "args": {}})
    for _ in deadline_loop(REQUEST_S, "the automatic nesting never finished"):
        if not host.call("nesting.progress", {})["running"]:
            break
    part = host.call("nesting.view", {})["view"]["parts"][0]
    sheet = {"width": part["box"]["maxX"] + STRIP_MM + 10, "height": max(3000, part["box"]["maxY"] + 10)}
    host.call("nesting.act", {"type": "stock", "args": {"stock": sheet}})
    return settled(host)


def reopened(host):
    """The job as the page finds it after a start: the tee opened again, the start question answered with
    "continue"."""
    host.call("component.open", {"key": "t1", "enter": True})
    asked = host.call("nesting.open", {})
    assert "ask" in asked, f"the start found no draft: {asked}"
    return host.call("nesting.open", {"intent": "continue"})["view"]


def main():
    kind, program, data_dir = sys.argv[1:4]
    trials = int(sys.argv[4]) if len(sys.argv) > 4 else 50
    shutil.rmtree(data_dir, ignore_errors=True)
    os.makedirs(data_dir)
    host = (ServeHost if kind == "serve" else DesktopHost)(program, data_dir)
    rng = random.Random(20261230)
    failures = []
    origin = None  # the part's position when the strip starts
    acked = sent = 0  # move numbers: the last acknowledged, the last sent
    in_flight = 0  # starts that found the move in flight when the kill came

    def at(k):
        return origin + (k % STRIP_MM)

    def move_at(x, first, last):
        """The move (from the last acknowledged to the last sent) whose position the draft holds."""
        return next((k for k in range(first, last + 1) if abs(x - at(k)) < 1e-9), None)

    try:
        for trial in range(trials):
            host.start()
            if origin is None:
                view = first_job(host)
                origin = view["parts"][0]["dx"]
            else:
                view = reopened(host)
                parts = view["parts"]
                if len(parts) != 1 or view["tray"]:
                    failures.append(f"trial {trial}: the reopened job holds {len(parts)} parts, {len(view['tray'])} waiting")
                    break
                found = parts[0]["dx"]
                k = move_at(found, acked, sent)
                if k is None:
                    failures.append(f"trial {trial}: the draft holds x = {found}; acknowledged {at(acked)}, "
                                    f"in flight {[at(k) for k in range(acked + 1, sent + 1)]}")
                    break
                in_flight += k > acked
                acked = sent = k
            part = view["parts"][0]

            state = {"acked": acked, "sent": sent, "error": None}
            lock = threading.Condition()

            def client():
                k = state["acked"]
                try:
                    while True:
                        k += 1
                        with lock:
                            state["sent"] = k
                        host.call("nesting.act", {"type": "move", "args": {"id": part["id"], "dx": at(k), "dy": part["dy"]}})
                        settled(host)
                        with lock:
                            state["acked"] = k
                            lock.notify_all()
                except Gone:
                    pass
                except (Refused, AssertionError) as e:
                    with lock:
                        state["error"] = f"move {k}: {e}"
                        lock.notify_all()

            wanted = acked + rng.randint(1, 8)
            worker = threading.Thread(target=client, daemon=True)
            worker.start()
            with lock:
                lock.wait_for(lambda: state["acked"] >= wanted or state["error"], timeout=REQUEST_S)
            # A random moment while the client keeps moving and the host keeps writing.
            time.sleep(rng.uniform(0, 0.03))
            host.kill()
            worker.join(REQUEST_S)
            if state["error"] or worker.is_alive():
                failures.append(f"trial {trial}: {state['error'] or 'the client never stopped'}")
                break
            if state["acked"] < wanted:
                failures.append(f"trial {trial}: only {state['acked'] - acked} of {wanted - acked} moves were acknowledged")
                break
            acked, sent = state["acked"], state["sent"]
        else:
            host.start()
            view = reopened(host)
            if move_at(view["parts"][0]["dx"], acked, sent) is None:
                failures.append(f"after the last trial the draft holds x = {view['parts'][0]['dx']}")
    finally:
        host.close()
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print(f"{trials} kills of {kind}: every start found the last acknowledged draft or the one in flight "
          f"(the one in flight {in_flight} times)")


if __name__ == "__main__":
    main()
