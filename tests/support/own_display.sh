#!/bin/sh
# Runs a widget test program. Under X (QT_QPA_PLATFORM=xcb) it gets an X server of its own, so that two
# programs run side by side (ctest -j2) never take the keyboard focus from each other's windows; the
# server picks a free display number itself (-displayfd), so two starting at once cannot collide.
# Elsewhere (offscreen, the default) the program runs as it is.
set -u
if [ "${QT_QPA_PLATFORM:-}" != xcb ]; then exec "$@"; fi
if ! command -v Xvfb >/dev/null; then
  echo "Xvfb is missing: widget tests under X each need a display of their own. ./test installs it (Debian package xvfb)." >&2
  exit 1
fi
dir=$(mktemp -d /tmp/payroll-x.XXXXXX)
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/server.log" &
server=$!
read -r number <"$dir/display"
if [ -z "$number" ]; then
  cat "$dir/server.log" >&2
  rm -rf "$dir"
  exit 1
fi
DISPLAY=":$number" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit "$status"
