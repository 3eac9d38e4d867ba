#!/usr/bin/env python3
"""The `plyforge` account and sync commands against the project's own service, as two devices would run them.

Every device is a data folder with a home folder, a session bus and an unlocked keyring of its own, so the
session and device key live in the Secret Service as on a desktop. The service and the fault proxy run on
loopback ports of their own choosing, are started here and stopped by process id.

Usage: cloud_cli_test.py PLYFORGE PLYFORGE_SERVICE [unittest arguments]
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

PLYFORGE = sys.argv[1]
SERVICE = sys.argv[2]
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from cloud_harness import Service, read_text, stop, wait_for  # noqa: E402
PASSWORD = "Zq8-parsnip-77-lantern"
SCRATCH = tempfile.mkdtemp(prefix="pf-cloud-")


class Proxy:
    def __init__(self, service):
        self.dir = tempfile.mkdtemp(dir=SCRATCH)
        self.rules = os.path.join(self.dir, "rules.json")
        self.log = os.path.join(self.dir, "proxy.log")
        self.set([])
        open(self.log, "w").close()
        self.proc = subprocess.Popen([sys.executable, os.path.join(HERE, "fault_proxy.py"), "127.0.0.1",
                                      str(service.port), self.rules, self.log], stdout=subprocess.PIPE, text=True)
        self.port = int(self.proc.stdout.readline())
        self.proc.stdout.close()
        self.url = f"http://127.0.0.1:{self.port}"

    def set(self, rules):
        tmp = self.rules + ".tmp"
        with open(tmp, "w") as f:
            json.dump(rules, f)
        os.replace(tmp, self.rules)

    def entries(self):
        with open(self.log) as f:
            return [json.loads(line) for line in f if line.strip()]

    def mark(self):
        return len(self.entries())

    def since(self, mark):
        return self.entries()[mark:]

    def secrets(self):
        return {s for e in self.entries() for s in e["secrets"]}

    def close(self):
        stop(self.proc)


class Device:
    """A data folder with its own home, session bus and unlocked keyring."""

    def __init__(self, name):
        self.root = tempfile.mkdtemp(prefix=name + "-", dir=SCRATCH)
        self.home = os.path.join(self.root, "home")
        self.data = os.path.join(self.root, "data")
        run = os.path.join(self.root, "run")
        for d in (self.home, self.data, run):
            os.makedirs(d)
        os.chmod(run, 0o700)
        self.env = {k: v for k, v in os.environ.items() if not k.startswith(("DBUS_", "XDG_", "PLYFORGE_"))}
        self.env.update(HOME=self.home, XDG_RUNTIME_DIR=run, XDG_DATA_HOME=os.path.join(self.home, ".local/share"),
                        XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_CACHE_HOME=os.path.join(self.home, ".cache"))
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=self.env)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().strip()
        self.bus.stdout.close()
        self.keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, env=self.env)
        self.keyring.stdin.write(b"plyforge-test")
        self.keyring.stdin.close()
        wait_for("the keyring on the bus", lambda: "boolean true" in subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"],
            capture_output=True, text=True, env=self.env).stdout)
        self.outputs = []

    def run(self, *args, expect=0):
        r = subprocess.run([PLYFORGE, *args[:2], "--data-dir", self.data, *args[2:]] if args[0] in (
            "account", "records", "templates") or (args[0] == "sync" and len(args) > 1 and args[1] in (
                "on", "off", "outbox")) else [PLYFORGE, args[0], "--data-dir", self.data, *args[1:]],
            capture_output=True, text=True, env=self.env, timeout=120)
        self.outputs.append(r.stdout + r.stderr)
        if expect is not None:
            assert r.returncode == expect, f"plyforge {' '.join(args)} -> {r.returncode}\n{r.stdout}\n{r.stderr}"
        return r

    def json(self, *args, expect=0):
        r = self.run(*args, "--json", expect=expect)
        return json.loads(r.stdout)

    def secret(self, key):
        r = subprocess.run(["secret-tool", "lookup", "target", "CorvanePlyforge:" + key, "user", "CorvanePlyforge"],
                           capture_output=True, text=True, env=self.env)
        return r.stdout

    def close(self):
        for p in (self.keyring, self.bus):
            stop(p)


def sign_in_with_code(service, device, url, email):
    device.run("account", "send-code", "--service", url, "--email", email)
    code = service.code_for(email)
    assert code, "the service logged no sandbox code"
    return device.json("account", "sign-in", "--service", url, "--email", email, "--code", code)


def notes(device):
    return {r["id"]: r.get("note", "") for r in device.json("records", "list")}


class CloudCase(unittest.TestCase):
    def setUp(self):
        self.service = Service(SERVICE, SCRATCH)
        self.proxy = Proxy(self.service)
        self.url = self.proxy.url
        self.devices = []

    def tearDown(self):
        for d in self.devices:
            d.close()
        self.proxy.close()
        self.service.close()

    def device(self, name):
        d = Device(name)
        self.devices.append(d)
        return d

    def signed_in(self, name, email):
        d = self.device(name)
        sign_in_with_code(self.service, d, self.url, email)
        d.run("sync", "on")
        return d

    def assert_no_secrets(self, extra=()):
        secrets = self.proxy.secrets() | set(extra)
        self.assertTrue(secrets)
        for d in self.devices:
            texts = list(d.outputs)
            for base, _, files in os.walk(d.root):
                if "keyrings" in base:
                    continue
                for f in files:
                    try:
                        with open(os.path.join(base, f), "rb") as fh:
                            texts.append(fh.read().decode("latin-1"))
                    except OSError:
                        pass
            texts.append(read_text(self.service.log_path).replace(
                "sandbox sign-in code for", "(the sandbox log line)"))
            for s in secrets:
                pattern = re.compile(r"(?<!\d)" + re.escape(s) + r"(?!\d)") if s.isdigit() else None
                for t in texts:
                    if "(the sandbox log line)" in t and s.isdigit():
                        continue  # the service's sandbox log is where its codes are meant to be read
                    found = pattern.search(t) if pattern else s in t
                    self.assertFalse(found, f"a secret ({len(s)} characters) appears in a file or an output")


class AccountTest(CloudCase):
    def test_every_sign_in_method_keeps_the_session_in_the_keyring_only(self):
        a = self.device("a")
        email = "fitter@example.com"
        status = a.json("account", "status")
        self.assertEqual(status["signedIn"], False)
        self.assertIsNone(status["deviceId"], "the device key is made only when the account needs it")

        signed = sign_in_with_code(self.service, a, self.url, email)
        self.assertEqual((signed["ok"], signed["message"], signed["signedIn"], signed["account"]),
                         (True, "Signed in", True, email))
        self.assertRegex(signed["deviceId"], r"^k[0-9a-f]{64}$")
        self.assertTrue(signed["deviceBound"])
        session = json.loads(a.secret("member"))
        self.assertEqual(sorted(session), ["at", "phone", "rt"])

        refused = [
            (["--code", "12345"], "Please enter the 6-digit verification code"),
            (["--password", "short"], "Please enter your password (at least 6 characters)"),
            (["--password", "not-the-password"], "Incorrect email or password"),
            (["--provider", "google"], None),
        ]
        for args, sentence in refused:
            r = a.run("account", "sign-in", "--service", self.url, "--email", email, *args, expect=1)
            if sentence:
                self.assertEqual(r.stderr.strip(), sentence)
        a.run("account", "sign-in", "--service", self.url, "--email", "not-an-address", "--code", "123456", expect=1)
        a.run("account", "sign-in", "--service", self.url, "--email", email, expect=2)

        a.run("account", "send-code", "--service", self.url, "--email", email)
        code = self.service.code_for(email)
        a.run("account", "sign-in", "--service", self.url, "--email", email, "--set-password", PASSWORD,
              "--code", code)
        a.run("account", "sign-out", "--service", self.url)
        self.assertEqual(a.json("account", "status")["signedIn"], False)
        a.run("account", "sign-in", "--service", self.url, "--email", email, "--password", PASSWORD)
        a.run("account", "sign-out", "--service", self.url)
        r = a.json("account", "sign-in", "--service", self.url, "--email", email, "--device-key")
        self.assertEqual((r["ok"], r["signedIn"]), (True, True))
        self.assertEqual(a.run("account", "refresh", "--service", self.url).stdout.strip(), "Session renewed")

        # Sign-out revokes the session on the service too: its refresh token no longer renews anything.
        old = json.loads(a.secret("member"))["rt"]
        a.run("account", "sign-out", "--service", self.url)
        self.assertEqual(json.loads(a.secret("member") or "{}"), {})
        r = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "-X", "POST",
                            f"http://127.0.0.1:{self.service.port}/api/auth/refresh", "-H",
                            "Content-Type: application/json", "-d",
                            json.dumps({"refresh_token": old, "device_id": "x"})], capture_output=True, text=True)
        self.assertEqual(r.stdout, "401")

        sign_in_with_code(self.service, a, self.url, email)
        self.assertEqual(a.run("account", "delete", "--service", self.url, "--confirm", "delete",
                               expect=1).stderr.strip(), 'Type "DELETE" to confirm account deletion')
        self.assertEqual(a.run("account", "delete", "--service", self.url, "--confirm", "DELETE").stdout.strip(),
                         "Account deleted")
        self.assertEqual(a.json("account", "status")["signedIn"], False)
        self.assert_no_secrets(extra=[PASSWORD])

    def test_a_refused_refresh_ends_the_session_but_keeps_the_account(self):
        a = self.device("a")
        sign_in_with_code(self.service, a, self.url, "keep@example.com")
        self.proxy.set([{"path": "/api/auth/refresh", "action": "status-401", "times": 5}])
        a.run("account", "refresh", "--service", self.url, expect=1)
        status = a.json("account", "status")
        self.assertEqual((status["signedIn"], status["account"]), (False, "keep@example.com"))
        self.assertEqual(status["sessionError"], "The access token has expired.")
        r = a.run("sync", "on")
        r = a.run("sync", "--service", self.url, expect=1)
        self.assertEqual(r.stderr.strip(), "Sign in to sync")
        self.assertFalse([e for e in self.proxy.entries() if e["path"] == "/api/v2/sync"],
                         "no sync request goes out without a token")

    def test_notices_and_the_update_check(self):
        a = self.device("a")
        for args in (["--title", "Pinned one", "--body", "stays", "--pinned"],
                     ["--title", "Normal", "--body", "goes once seen"],
                     ["--title", "For trials", "--body", "not shown", "--audience", "trial"]):
            self.assertEqual(self.service.operator("notice", "add", *args).returncode, 0)
        listed = a.json("notices", "--service", self.url)
        self.assertEqual(sorted(n["title"] for n in listed["items"]), ["Normal", "Pinned one"])
        self.assertEqual(len(listed["pending"]), 2)
        a.run("notices", "--service", self.url, "--mark-seen")
        after = a.json("notices", "--service", self.url)
        self.assertEqual([n for n in after["pending"]], [n["id"] for n in listed["items"] if n["pinned"]])

        self.assertEqual(self.service.operator("version", "set", "3.23.1", "--min", "3.23.0", "--url",
                                               "https://example.com/setup.exe").returncode, 0)
        mark = self.proxy.mark()
        first = a.json("update-check", "--service", self.url)
        self.assertEqual((first["version"], first["newer"], first["mandatory"], first["fromCache"], first["url"]),
                         ("3.23.1", True, True, False, "https://example.com/setup.exe"))
        second = a.json("update-check", "--service", self.url)
        self.assertTrue(second["fromCache"])
        self.assertEqual(len([e for e in self.proxy.since(mark) if e["path"] == "/api/app/version"]), 1,
                         "a second check within 12 hours asks nothing")

    def test_plain_http_is_refused_for_another_host(self):
        a = self.device("a")
        for url in ("http://example.com", "ftp://127.0.0.1", "http://user@127.0.0.1:1"):
            r = a.run("account", "send-code", "--service", url, "--email", "x@example.com", expect=1)
            self.assertIn("cannot be used", r.stderr)


class SyncTest(CloudCase):
    def test_two_devices_keep_both_versions_of_a_record_edited_on_both(self):
        email = "shop@example.com"
        a = self.signed_in("a", email)
        b = self.signed_in("b", email)
        rec = a.json("records", "add", "--key", "t1", "--note", "first")["id"]
        tpl = a.json("templates", "add", "--key", "r1", "--name", "Reducer A")["id"]
        first = a.json("sync", "--service", self.url)
        self.assertEqual((first["pushed"], first["conflicts"]), (2, 0))
        b.json("sync", "--service", self.url)
        self.assertEqual(notes(b), {rec: "first"})
        self.assertEqual([t["name"] for t in b.json("templates", "list")], ["Reducer A"])

        # A edits while offline; B edits the same record and syncs first.
        a.run("records", "note", rec, "edited on A")
        b.run("records", "note", rec, "edited on B")
        b.json("sync", "--service", self.url)
        result = a.json("sync", "--service", self.url)
        self.assertEqual(result["conflicts"], 1)
        b.json("sync", "--service", self.url)
        for d in (a, b):
            texts = notes(d)
            self.assertEqual(sorted(texts.values()), ["edited on A", "edited on B"], texts)
            copies = [r for r in d.json("records", "list") if r.get("sync_conflict")]
            self.assertEqual(len(copies), 1)
            self.assertIn(":conflict:", copies[0]["id"])
        # Nothing left to send, and another run moves nothing.
        self.assertEqual(a.json("sync", "outbox"), [])
        again = a.json("sync", "--service", self.url)
        self.assertEqual((again["pushed"], again["conflicts"]), (0, 0))

        # Deleting on one device deletes on the other.
        a.run("records", "delete", rec)
        a.json("sync", "--service", self.url)
        b.json("sync", "--service", self.url)
        self.assertNotIn(rec, notes(b))
        self.assert_no_secrets()

    def test_changes_made_while_sync_was_off_are_sent_and_never_overwritten(self):
        email = "off@example.com"
        a = self.signed_in("a", email)
        b = self.signed_in("b", email)
        rec = a.json("records", "add", "--key", "t1", "--note", "one")["id"]
        a.json("sync", "--service", self.url)
        b.json("sync", "--service", self.url)
        a.run("sync", "off")
        a.run("records", "note", rec, "typed while sync was off")
        new = a.json("records", "add", "--key", "t1", "--note", "new while off")["id"]
        self.assertEqual(a.json("sync", "outbox"), [])
        b.run("records", "note", rec, "edited on B")
        b.json("sync", "--service", self.url)
        a.run("sync", "on")
        self.assertEqual(sorted(e["record_id"] for e in a.json("sync", "outbox")), sorted([rec, new]))
        a.json("sync", "--service", self.url)
        b.json("sync", "--service", self.url)
        for d in (a, b):
            self.assertEqual(sorted(notes(d).values()), ["edited on B", "new while off", "typed while sync was off"])

    def test_another_account_does_not_receive_the_first_accounts_queue(self):
        a = self.signed_in("a", "first@example.com")
        rec = a.json("records", "add", "--key", "t1", "--note", "for the first account")["id"]
        a.run("sync", "off")
        a.run("records", "note", rec, "still for the first account")
        a.run("sync", "on")
        a.run("account", "sign-out", "--service", self.url)
        self.assertEqual(len(a.json("sync", "outbox")), 1)
        sign_in_with_code(self.service, a, self.url, "second@example.com")
        self.assertEqual(a.json("sync", "outbox"), [], "the first account's queue is dropped")
        r = a.json("sync", "--service", self.url)
        self.assertEqual(r["pushed"], 0)
        self.assertEqual(notes(a), {rec: "still for the first account"}, "local records stay")
        other = self.signed_in("other", "second@example.com")
        other.json("sync", "--service", self.url)
        self.assertEqual(notes(other), {})


class FaultTest(CloudCase):
    """Each fault once; afterwards the run is repeated without it, and a second device must see every change
    exactly once: nothing lost, no conflict copy of a replay, and at most one refresh per run."""

    CASES = [
        ("push dropped before the service saw it", [{"method": "POST", "path": "/api/v2/sync", "action": "drop"}], 1),
        ("push answer lost after the service applied it",
         [{"method": "POST", "path": "/api/v2/sync", "action": "drop-after"}], 1),
        ("push answered with fewer results", [{"method": "POST", "path": "/api/v2/sync", "action": "short"}], 1),
        ("push results without a revision", [{"method": "POST", "path": "/api/v2/sync", "action": "no-rev"}], 1),
        ("a 401 in the middle of the run", [{"method": "GET", "path": "/api/v2/sync", "action": "status-401"}], 0),
        ("a 401 on every request", [{"path": "/api/v2/sync", "action": "status-401", "times": 10}], 1),
        ("a pull whose cursor never moves", [{"method": "GET", "path": "/api/v2/sync", "action": "stuck",
                                              "times": 1000}], 1),
        ("a push answer later than the time limit",
         [{"method": "POST", "path": "/api/v2/sync", "action": "delay", "seconds": 11}], 1),
    ]

    def test_no_acknowledged_change_is_lost_to_a_fault(self):
        email = "faults@example.com"
        a = self.signed_in("a", email)
        b = self.signed_in("b", email)
        expected = {}
        for i, (name, rules, code) in enumerate(self.CASES):
            with self.subTest(name):
                for j in range(2):
                    note = f"{name} {j}"
                    expected[a.json("records", "add", "--key", "t1", "--note", note)["id"]] = note
                self.proxy.set(rules)
                mark = self.proxy.mark()
                r = a.run("sync", "--service", self.url, expect=code)
                self.proxy.set([])
                run = self.proxy.since(mark)
                refreshes = [e for e in run if e["path"] == "/api/auth/refresh"]
                self.assertLessEqual(len(refreshes), 1, "at most one refresh per run")
                if code:
                    self.assertTrue(r.stderr.strip(), "a failed run says why")
                a.json("sync", "--service", self.url)
                self.assertEqual(a.json("sync", "outbox"), [])
                b.json("sync", "--service", self.url)
                self.assertEqual(notes(b), expected)
                self.assertFalse([k for k in notes(a) if ":conflict:" in k], "a replay made a conflict copy")


if __name__ == "__main__":
    try:
        unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
    finally:
        shutil.rmtree(SCRATCH, ignore_errors=True)
