#!/bin/sh
# The program on a private session bus whose Secret Service takes the name and never answers (what a locked
# keyring waiting on its prompt, or a hung keyring daemon, looks like), under its own X server. The window
# must reach ready without having asked the keyring anything, and every keyring command must give up with
# the unavailable sentence within its limit. Usage: silent_keyring_test.sh PLYFORGE_DESKTOP TEST_DESKTOP_SECRETS
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_CONFIG_HOME="$scratch/home/.config" XDG_CACHE_HOME="$scratch/home/.cache"
export WEBKIT_DISABLE_DMABUF_RENDERER=1 NO_AT_BRIDGE=1 GTK_A11Y=none
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
inner='set -eu
/usr/bin/python3 "$1" "$2/calls.log" & fake=$!
i=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; do
  i=$((i + 1)); [ "$i" -lt 400 ] || { echo "the silent keyring never took its name"; kill "$fake"; exit 1; }
  sleep 0.05
done
rc=0
timeout 120 "$3" --data-dir "$2/data" --ready-file "$2/ready" --quit-when-ready || rc=$?
calls="$(cat "$2/calls.log")"
PF_SILENT_KEYRING=1 PLYFORGE_KEYRING_LIMIT_MS=1500 "$4" --gtest_filter="SilentKeyring.*" || rc=1
kill "$fake" 2>/dev/null || true; wait "$fake" 2>/dev/null || true
[ "$rc" -eq 0 ] || { echo "the window or the keyring commands failed ($rc)"; exit 1; }
grep -q "\"shell\":\"desktop\",\"bridge\":true" "$2/ready" || { echo "not ready: $(cat "$2/ready" 2>&1)"; exit 1; }
[ -z "$calls" ] || { echo "the start asked the keyring: $calls"; exit 1; }
echo "ready without the keyring: $(cat "$2/ready")"'
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- sh -c "$inner" sh "$here/silent_keyring.py" "$scratch" "$1" "$2"
