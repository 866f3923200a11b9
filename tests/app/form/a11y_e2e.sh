#!/bin/sh
# The real program as a screen reader and a keyboard-only user meet it: under a private
# X server, session bus and accessibility bus, read through pyatspi. The accessible tree
# names every control; Tab reaches Play and Space starts the list (the query tool says
# Playing); a press through the accessible action pauses it; Shift+F10 opens the list
# menu and the arrows walk it; a listener hears the announcements. Skips (status 77)
# only when a tool it needs is missing.
# Usage: a11y_e2e.sh <build dir>   (TW_A11Y_TREE=<file> keeps the printed tree)
set -u

BUILD="$(cd "${1:?build dir}" && pwd)"
HERE="$(cd "$(dirname "$0")" && pwd)"
LAUNCHER=/usr/libexec/at-spi-bus-launcher
# The system's Python, which the distribution's pyatspi is built for.
PY=/usr/bin/python3
for tool in Xvfb xdotool dbus-run-session dbus-send gst-launch-1.0 "$PY"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
[ -x "$LAUNCHER" ] || { echo "SKIP: $LAUNCHER is missing (at-spi2-core)"; exit 77; }
"$PY" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: pyatspi is missing"; exit 77; }

if [ -z "${TW_A11Y_E2E_BUS:-}" ]; then
  TW_A11Y_E2E_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

W="$(mktemp -d /tmp/tunewick-a11y.XXXXXX)"
XPID="" BPID="" PPID_TW="" LPID=""
cleanup() {
  for p in $LPID $PPID_TW $BPID $XPID; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$W"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$W/tunewick.log" ] && tail -n 20 "$W/tunewick.log" >&2
  exit 1
}
# wait_for <tenths of a second> <command...>: true once the command succeeds.
wait_for() {
  n="$1"
  shift
  while [ "$n" -gt 0 ]; do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
    n=$((n - 1))
  done
  return 1
}
probe() { "$PY" "$HERE/a11y_probe.py" "$@"; }
status_is() { "$BUILD/tunewick-query" PLAYER_STATUS | grep -q "PLAYER_STATUS $1"; }
focused_is() { probe focused | grep -qx "$1"; }

mkdir -p "$W/config/tunewick" "$W/data" "$W/runtime" "$W/cache" "$W/media"
chmod 700 "$W/runtime"
export XDG_CONFIG_HOME="$W/config" XDG_DATA_HOME="$W/data" XDG_RUNTIME_DIR="$W/runtime"
export XDG_CACHE_HOME="$W/cache" HOME="$W" GST_REGISTRY="$W/cache/gst-registry.bin"
export QT_SCALE_FACTOR=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
unset QT_QPA_PLATFORM SESSION_MANAGER XDG_CURRENT_DESKTOP || true
printf 'VOL=5\r\nHINT=0\r\nTHEME=1\r\n' >"$W/config/tunewick/TNWK.config"

# Two 20-second tones and a playlist of them.
for name in one two; do
  gst-launch-1.0 -q audiotestsrc num-buffers=860 ! audio/x-raw,rate=44100,channels=1 ! \
    wavenc ! filesink location="$W/media/$name.wav" >/dev/null 2>&1 ||
    fail "could not make $name.wav"
done
printf '#EXTM3U\r\n#EXTINF:000,one.wav\r\n%s\r\n#EXTINF:000,two.wav\r\n%s\r\n' \
  "$W/media/one.wav" "$W/media/two.wav" >"$W/media/list.m3u"

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$W/display" 2>"$W/xvfb.log" &
XPID=$!
wait_for 100 test -s "$W/display" || fail "Xvfb did not start"
DISPLAY=":$(cat "$W/display")"
export DISPLAY

"$LAUNCHER" --launch-immediately >"$W/bus.log" 2>&1 &
BPID=$!
wait_for 100 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
  org.a11y.Bus.GetAddress || fail "the accessibility bus did not start"

"$BUILD/tunewick" "$W/media/list.m3u" >"$W/tunewick.log" 2>&1 &
PPID_TW=$!
wait_for 200 xdotool search --onlyvisible --name '^Tunewick$' || fail "the window never showed"
wait_for 200 "$BUILD/tunewick-query" PLAYER_STATUS || fail "the player does not answer queries"
win="$(xdotool search --onlyvisible --name '^Tunewick$' | head -n1)"
xdotool windowfocus --sync "$win" || fail "cannot focus the window"
sleep 1  # past the opening reveal

# 1. The tree as a screen reader reads it.
wait_for 100 probe check || { probe check; probe tree; fail "the accessible tree is incomplete"; }
probe tree >"$W/tree.txt" || fail "cannot read the tree"
cat "$W/tree.txt"
[ -n "${TW_A11Y_TREE:-}" ] && cp "$W/tree.txt" "$TW_A11Y_TREE"

# 2. Keyboard only: Tab reaches Play, Space starts the list; meanwhile a listener hears
#    what a screen reader would be told.
probe listen 120 >"$W/events.txt" 2>&1 &
LPID=$!
wait_for 50 grep -q listening "$W/events.txt" || fail "the listener did not start"
xdotool key Tab
wait_for 50 focused_is 'push button "Play"' || { probe focused; fail "Tab did not reach Play"; }
xdotool key space
wait_for 100 status_is Playing || fail "Space on Play did not start the list"
sleep 1.5  # the position moves on by a second
wait_for 50 probe press Pause >/dev/null 2>&1 || fail "Play is not named Pause while playing"

# 3. The press action of the screen reader: Pause pauses.
wait_for 100 status_is Paused || fail "the accessible press on Pause did not pause"

# 4. Shift+F10 opens the list menu, the arrows walk it: its first item, Clear, empties
#    the list. (A screen reader meets a popup menu through its focus events, below.)
[ "$(probe rows)" = 2 ] || fail "the list lost its rows before the menu"
xdotool key shift+F10
sleep 0.5
xdotool key Down Return
wait_for 50 sh -c '[ "$('"$PY"' '"$HERE"'/a11y_probe.py rows)" = 0 ]' ||
  fail "Shift+F10, Down, Return did not run the menu's Clear"

# 5. What was announced: the focus reaching Play, its name turning to Pause, the title
#    strip reading the track, the position moving.
sleep 0.5
kill "$LPID" 2>/dev/null
wait "$LPID" 2>/dev/null
LPID=""
cat "$W/events.txt"
heard() { grep -q "$1" "$W/events.txt" || fail "not announced: $2"; }
heard 'focused push button "Play"' "the focus on Play"
heard 'accessible-name push button "Pause"' "Play renamed Pause"
heard 'accessible-name label "[^"]*one[^"]*, [0-9]' "the title strip's track"
heard 'accessible-value progress bar "Position"' "the position"
heard 'focused menu item "Clear' "the menu's first item"

# 6. A screen reader's objects go quietly: the player ends with status 0.
kill "$PPID_TW" 2>/dev/null
wait "$PPID_TW"
status=$?
PPID_TW=""
[ "$status" -eq 0 ] || fail "the player ended with status $status"
echo "accessibility end to end: ok"
