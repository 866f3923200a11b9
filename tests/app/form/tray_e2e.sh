#!/bin/sh
# The real program in the tray of a real XEmbed tray host (trayer) on a private X server
# and D-Bus session, driven with xdotool: the icon is drawn; the tray menu's Show brings
# the window back; a box closed while the window is in the tray leaves the program
# running; the tray menu's Exit ends it with status 0 after writing the configuration. A
# window manager (twm) frames the window: the frame, not the bare window, is centred.
# Every step waits for the condition it needs (a window shown, a menu open, a reply),
# never for a fixed time.
# Usage: tray_e2e.sh <build dir>
set -u

BUILD="$(cd "${1:?build dir}" && pwd)"
if [ -z "${TW_TRAY_E2E_BUS:-}" ]; then
  # A private session bus: no host's tray watcher or player service interferes.
  TW_TRAY_E2E_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

W="$(mktemp -d /tmp/tunewick-tray.XXXXXX)"
XPID="" TPID="" MPID="" PPID_TW=""
cleanup() {
  for p in $PPID_TW $TPID $MPID $XPID; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  [ -n "${TW_E2E_KEEP:-}" ] && cp -r "$W" /tmp/e2e-keep; rm -rf "$W"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# A fault that does not stop the run: reported, and the run fails at its end.
faults=0
fault() {
  echo "FAIL: $*" >&2
  faults=$((faults + 1))
}
for tool in Xvfb twm trayer xdotool xwd xwininfo; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"
done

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
alive() { kill -0 "$PPID_TW" 2>/dev/null; }
ended() { ! alive; }
window_shown() { xdotool search --onlyvisible --name '^Tunewick$'; }
window_hidden() { ! window_shown; }
# The tray icon: the program's window of icon size (the host makes it 22 x 22).
icon_window() {
  xwininfo -root -tree | awk '/\("tunewick" "tunewick"\)/ && / 2[0-4]x2[0-4]\+/ {print $1; exit}'
}
icon_shown() {
  icon="$(icon_window)"
  [ -n "$icon" ] && xwininfo -id "$icon" | grep -q IsViewable
}
# The icon's colours: the host's background alone gives one or two.
icon_colours() {
  icon="$(icon_window)"
  [ -n "$icon" ] || { echo 0; return; }
  size="$(xwininfo -id "$icon" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w*h*4}')"
  xwd -silent -id "$icon" | tail -c "$size" | od -An -v -tx4 -w4 | sort -u | wc -l
}
icon_drawn() { [ "$(icon_colours)" -gt 2 ]; }
# A popup menu of the program is open: a shown window of its class taller than the icon
# (the main window is hidden while the menu is used from the tray).
menu_shown() {
  for w in $(xdotool search --onlyvisible --class tunewick 2>/dev/null); do
    h="$(xwininfo -id "$w" | awk '/Height:/ {print $2}')"
    [ "${h:-0}" -gt 60 ] && return 0
  done
  return 1
}
# The program answers a status query: its event loop runs.
answers() { "$BUILD/tunewick-query" PLAYER_STATUS | grep -q PLAYER_STATUS; }
# The tray host holds the tray selection once its panel is shown.
tray_ready() { xwininfo -root -tree | grep -q '"trayer"'; }
# The window manager framed the player's window: its parent is not the root.
framed() {
  win="$(window_shown | head -n1)"
  [ -n "$win" ] || return 1
  parent="$(xwininfo -tree -id "$win" | awk '/Parent window id:/ {print $4}')"
  [ "$parent" != "$(xwininfo -root | awk '/Window id:/ {print $4}')" ]
}
# The frame's middle is within 2 pixels of the 1024 x 768 screen's middle.
frame_geometry() {
  win="$(window_shown | head -n1)"
  frame="$(xwininfo -tree -id "$win" | awk '/Parent window id:/ {print $4}')"
  # The absolute corner is the outer corner of the border; the size is inside it.
  eval "$(xwininfo -id "$frame" | awk '/Absolute upper-left X:/ {print "fx=" $4}
    /Absolute upper-left Y:/ {print "fy=" $4} /Border width:/ {b = 2 * $3}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print "fw=" w + b "; fh=" h + b}')"
  dx=$((fx + fw / 2 - 512)) dy=$((fy + fh / 2 - 384))
}
frame_centred() {
  frame_geometry
  [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ]
}

mkdir -p "$W/config/tunewick" "$W/data" "$W/runtime" "$W/cache"
chmod 700 "$W/runtime"
export XDG_CONFIG_HOME="$W/config" XDG_DATA_HOME="$W/data" XDG_DATA_DIRS="$W/data"
export XDG_RUNTIME_DIR="$W/runtime" XDG_CACHE_HOME="$W/cache" HOME="$W"
export GST_REGISTRY="$W/cache/gst-registry.bin" QT_SCALE_FACTOR=1
unset QT_QPA_PLATFORM SESSION_MANAGER XDG_CURRENT_DESKTOP || true
# Hints off, minimising goes to the tray.
printf 'VOL=0\r\nHINT=0\r\nTRAY=1\r\nTHEME=0\r\n' >"$W/config/tunewick/TNWK.config"

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$W/display" 2>"$W/xvfb.log" &
XPID=$!
wait_for 100 test -s "$W/display" || fail "Xvfb did not start"
DISPLAY=":$(cat "$W/display")"
export DISPLAY

# Windows are placed without asking the user; the tray host has no title bar.
printf '%s\n' 'RandomPlacement' 'UsePPosition "on"' 'NoTitle { "panel" "trayer" }' \
  'TitleFont "fixed"' 'MenuFont "fixed"' 'IconFont "fixed"' 'ResizeFont "fixed"' \
  'IconManagerFont "fixed"' >"$W/twmrc"
twm -f "$W/twmrc" >"$W/twm.log" 2>&1 &
MPID=$!
trayer --edge top --align left --widthtype pixel --width 48 --heighttype pixel --height 24 \
  --SetDockType true --SetPartialStrut false --transparent false \
  >"$W/trayer.log" 2>&1 &
TPID=$!
wait_for 100 tray_ready || { cat "$W/trayer.log" >&2; fail "the tray host did not start"; }
kill -0 "$MPID" 2>/dev/null || { cat "$W/twm.log" >&2; fail "twm did not start"; }

"$BUILD/tunewick" >"$W/tunewick.log" 2>&1 &
PPID_TW=$!
wait_for 200 window_shown || fail "the window never showed"

# 0. The frame the window manager drew comes to the middle of the 1024 x 768 screen.
wait_for 100 framed || fail "the window manager did not frame the window"
wait_for 50 frame_centred
frame_geometry
win="$(window_shown | head -n1)"
ch="$(xwininfo -id "$win" | awk '/Height:/ {print $2}')"
[ "$fh" -gt "$ch" ] || fail "no window manager frame around the window (${fw}x$fh)"
[ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] ||
  fault "the frame ${fw}x$fh at $fx,$fy is off the screen's middle by $dx,$dy"

to_tray() {
  win="$(window_shown | head -n1)"
  xdotool windowfocus --sync "$win" key m
  wait_for 100 window_hidden || fail "key m did not send the window to the tray"
  wait_for 100 icon_shown || { xwininfo -root -tree >&2; fail "no tray icon"; }
  wait_for 50 icon_drawn
}
# tray_menu <keys...>: opens the tray menu with the right button on the icon's middle
# and types the keys.
tray_menu() {
  eval "$(xwininfo -id "$(icon_window)" | awk '/Absolute upper-left X:/ {print "ix=" $4}
    /Absolute upper-left Y:/ {print "iy=" $4} /Width:/ {print "iw=" $2} /Height:/ {print "ih=" $2}')"
  # The click goes to an idle program; a slow (sanitizer) build may take a while to map
  # the menu, and a click that came while the host was still embedding the icon is lost,
  # so it is given once more.
  wait_for 100 answers
  xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 3
  if ! wait_for 100 menu_shown; then
    xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 3
    wait_for 150 menu_shown || fail "the tray menu did not open"
  fi
  xdotool key --delay 80 "$@"
}

# 1. The icon is drawn: more than the host's one background colour.
to_tray
colours="$(icon_colours)"
[ "$colours" -gt 2 ] || fault "the tray icon is blank ($colours colours)"

# 2. Show from the tray menu: the 7th item.
tray_menu Down Down Down Down Down Down Down Return
wait_for 50 window_shown || fail "Show did not bring the window back"
wait_for 50 answers
alive || fail "the program ended after Show"

# 3. A box closed while the window is in the tray: Actions > Save Playlist on the empty
#    list shows an error box; closing it must not end the program.
to_tray
tray_menu Down Down Right Down Down Return
wait_for 50 xdotool search --onlyvisible --name '^ERROR$' || fail "no box for the empty save"
box="$(xdotool search --onlyvisible --name '^ERROR$' | head -n1)"
xdotool windowfocus --sync "$box" key Return
wait_for 50 sh -c "! xdotool search --onlyvisible --name '^ERROR\$'" || fail "the box stayed"
# A reply after the box closed: the event loop went on rather than quitting.
wait_for 50 answers || fault "no reply to a query after the box closed"
alive || fail "closing a box while in the tray ended the program"

# 4. Exit from the tray menu: status 0, configuration written.
rm -f "$W/config/tunewick/TNWK.config"
tray_menu x
wait_for 100 ended || fail "Exit did not end the program"
wait "$PPID_TW"
status=$?
PPID_TW=""
[ "$status" -eq 0 ] || { cat "$W/tunewick.log" >&2; fail "Exit ended with status $status"; }
grep -q 'TRAY=1' "$W/config/tunewick/TNWK.config" || fail "Exit did not write the configuration"
[ "$faults" -eq 0 ] || exit 1
echo "tray end to end: ok"
