#!/bin/sh
# The real program, started twice at once on one data folder (run under with_session.sh --display): both
# windows must reach ready with the desktop shell and the bridge without touching the keyring, and the
# screenshot must be a PNG of the 1440 × 920 page.
set -eu
exe="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
timeout 120 "$exe" --data-dir "$out/data" --ready-file "$out/a" --screenshot "$out/a.png" --quit-when-ready &
a=$!
timeout 120 "$exe" --data-dir "$out/data" --ready-file "$out/b" --quit-when-ready &
b=$!
wait "$a" || { echo "first window failed"; exit 1; }
wait "$b" || { echo "second window failed"; exit 1; }
for f in a b; do
  test -s "$out/$f" || { echo "window $f never reported ready"; exit 1; }
  grep -q '"shell":"desktop","bridge":true' "$out/$f" || { echo "window $f: $(cat "$out/$f")"; exit 1; }
done
# Starting asks nothing of the keyring: no device key is made before the account needs one (the race of two
# copies making it at once is covered by the Secret Service suite).
if secret-tool lookup target CorvanePlyforgeDeviceV2 user CorvanePlyforge >/dev/null 2>&1; then
  echo "starting the program made a device key"; exit 1
fi
# PNG signature, then the IHDR width and height.
head="$(od -An -tx1 -N24 "$out/a.png" | tr -d ' \n')"
[ "$head" = "89504e470d0a1a0a0000000d49484452000005a000000398" ] || { echo "screenshot header: $head"; exit 1; }
[ "$(wc -c <"$out/a.png")" -gt 2000 ] || { echo "screenshot is empty"; exit 1; }
echo "two windows ready: $(cat "$out/a") | $(cat "$out/b")"
