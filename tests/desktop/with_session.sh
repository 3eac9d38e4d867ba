#!/bin/sh
# Runs a command on a private session bus with its own unlocked keyring (gnome-keyring-daemon, secrets
# only) in a scratch home, so that nothing touches the user's keyring, and no bus or keyring process
# outlives the command. With --display the command also gets its own X server (xvfb-run).
set -eu
display=""
if [ "${1:-}" = "--display" ]; then
  display=1
  shift
fi
scratch="$(mktemp -d)"
export HOME="$scratch/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$scratch/run"
export WEBKIT_DISABLE_DMABUF_RENDERER=1 NO_AT_BRIDGE=1 GTK_A11Y=none
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The keyring runs in the foreground of this session's shell, so it is stopped by its own process id.
inner='printf plyforge-test | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring=$!
i=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; do
  i=$((i + 1)); [ "$i" -lt 200 ] || break; sleep 0.05
done
rc=0; "$@" || rc=$?
kill "$keyring" 2>/dev/null || true; wait "$keyring" 2>/dev/null || true
exit $rc'
status=0
if [ -n "$display" ]; then
  xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- sh -c "$inner" sh "$@" || status=$?
else
  dbus-run-session -- sh -c "$inner" sh "$@" || status=$?
fi
rm -rf "$scratch"
exit "$status"
