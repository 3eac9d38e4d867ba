#!/bin/sh
# Without a display the program ends at once with the start-up failure sentence and a failing status.
set -u
out="$(env -u DISPLAY -u WAYLAND_DISPLAY "$1" 2>&1)"
status=$?
[ "$status" -ne 0 ] || { echo "the program reported success without a display"; exit 1; }
expected="Corvane Plyforge: the desktop client failed to start (no display could be opened)."
[ "$out" = "$expected" ] || { echo "got: $out"; exit 1; }
echo "start-up failure reported: $out"
