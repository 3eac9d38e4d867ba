#!/bin/sh
# `cmake --install` into a scratch prefix: the programs, the freedesktop entry (checked by its own
# validator) and the application icon (rendered by librsvg) land where a Linux desktop looks for them.
set -eu
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/plyforge bin/plyforge-desktop; do
  test -x "$prefix/$f" || { echo "missing $f"; exit 1; }
done
entry="$prefix/share/applications/com.plyforge.unfold.desktop"
test -f "$entry" || { echo "missing the .desktop entry"; exit 1; }
desktop-file-validate "$entry"
grep -qx 'Exec=plyforge-desktop' "$entry" || { echo "the entry does not start plyforge-desktop"; exit 1; }
grep -qx 'Icon=com.plyforge.unfold' "$entry" || { echo "the entry names another icon"; exit 1; }
icon="$prefix/share/icons/hicolor/scalable/apps/com.plyforge.unfold.svg"
test -f "$icon" || { echo "missing the icon"; exit 1; }
rsvg-convert -w 48 -h 48 "$icon" -o "$prefix/icon.png"
test -s "$prefix/icon.png" || { echo "the icon does not render"; exit 1; }
"$prefix/bin/plyforge-desktop" --version | grep -qx '3.22.4' || { echo "the installed program is not 3.22.4"; exit 1; }
echo "installed: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
