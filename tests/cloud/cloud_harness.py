"""What the cloud suites share: waiting on a condition, stopping a process by its id, and the project's own
service on a loopback port of its own choosing (started here, stopped by process id)."""
import os
import re
import signal
import subprocess
import tempfile
import time


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def wait_for(what, check, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = check()
        if value:
            return value
        time.sleep(0.02)
    raise AssertionError(f"timed out waiting for {what}")


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class Service:
    def __init__(self, program, scratch):
        self.dir = tempfile.mkdtemp(dir=scratch)
        self.log_path = os.path.join(self.dir, "service.log")
        self.log = open(self.log_path, "w")
        self.program = program
        self.proc = subprocess.Popen([program, "--db", "sqlite:" + os.path.join(self.dir, "s.sqlite3"),
                                      "--listen", "127.0.0.1:0"], stdout=self.log, stderr=self.log)
        self.port = int(wait_for("the service's port", lambda: (re.search(
            r"listening on http://127\.0\.0\.1:(\d+)", read_text(self.log_path)) or [None, None])[1]))

    def code_for(self, email):
        text = read_text(self.log_path)
        found = re.findall(r"sandbox sign-in code for " + re.escape(email) + r": (\d{6})", text)
        return found[-1] if found else None

    def operator(self, *args):
        return subprocess.run([self.program, "--db", "sqlite:" + os.path.join(self.dir, "s.sqlite3"), *args],
                              capture_output=True, text=True)

    def close(self):
        stop(self.proc)
        self.log.close()


