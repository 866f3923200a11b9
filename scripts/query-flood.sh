#!/bin/bash
# The query socket under a crowd of idle clients: starts the player (offscreen, private
# XDG folders) with a 1,024 soft descriptor limit, connects CLIENTS same-user clients
# that never send a byte, then times a status query and the player's CPU from the flood
# until WINDOW seconds after the query's answer. Prints one line per run and the medians.
#   scripts/query-flood.sh [build folder] [hard limit: "keep" or a number]
set -euo pipefail

BUILD="$(cd "${1:-build}" && pwd)"
HARD="${2:-keep}"
RUNS="${RUNS:-3}"
CLIENTS="${CLIENTS:-1200}"
WINDOW="${WINDOW:-5}"
TICKS="$(getconf CLK_TCK)"

WORK="$(mktemp -d /tmp/tunewick-flood.XXXXXX)"
trap 'kill "${PLAYER:-}" "${FLOOD:-}" 2>/dev/null || true; rm -rf "$WORK"' EXIT
mkdir -p "$WORK/config/tunewick" "$WORK/data" "$WORK/runtime" "$WORK/cache"
chmod 700 "$WORK/runtime"
export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
export XDG_RUNTIME_DIR="$WORK/runtime" XDG_CACHE_HOME="$WORK/cache"
export QT_QPA_PLATFORM=offscreen
unset DBUS_SESSION_BUS_ADDRESS || true
printf 'VOL=0\r\n' >"$WORK/config/tunewick/TNWK.config"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Holds CLIENTS connections to the player's socket; prints "ready" once all are made.
flood() {
  exec python3 - "$CLIENTS" <<'EOF'
import hashlib, os, resource, socket, sys, time
count = int(sys.argv[1])
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
name = "TFrmMain"
digest = hashlib.sha1((str(len(name)) + ":" + name + "Tunewick").encode()).hexdigest()
path = os.environ["XDG_RUNTIME_DIR"] + "/tunewick/" + digest
held = []
for _ in range(count):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(path)
    held.append(s)
print("ready", flush=True)
time.sleep(3600)
EOF
}

results=()
for run in $(seq "$RUNS"); do
  limit=(prlimit --nofile=1024:"$( [ "$HARD" = keep ] && ulimit -Hn || echo "$HARD")")
  "${limit[@]}" "$BUILD/tunewick" >/dev/null 2>&1 &
  PLAYER=$!
  for _ in $(seq 100); do
    "$BUILD/tunewick-query" PLAYER_STATUS >/dev/null 2>&1 && break
    sleep 0.1
  done
  exec 4< <(flood)
  FLOOD=$!
  read -r -t 30 ready <&4
  c0=$(cpu_ticks "$PLAYER")
  t0=$EPOCHREALTIME
  "$BUILD/tunewick-query" PLAYER_STATUS >/dev/null || true
  t1=$EPOCHREALTIME
  sleep "$WINDOW"
  c1=$(cpu_ticks "$PLAYER")
  t2=$EPOCHREALTIME
  query_ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
  cpu_pct=$(awk -v c="$((c1 - c0))" -v t="$TICKS" -v a="$t0" -v b="$t2" \
    'BEGIN { printf "%.1f", 100 * c / t / (b - a) }')
  echo "run $run: query ${query_ms} ms, player CPU ${cpu_pct} % of a core from the flood on"
  results+=("$query_ms $cpu_pct")
  kill "$FLOOD" "$PLAYER" 2>/dev/null || true
  wait "$PLAYER" 2>/dev/null || true
  exec 4<&-
  sleep 1
done
median() {  # $1: column; prints "median (min-max)"
  printf '%s\n' "${results[@]}" | awk -v k="$1" '{ print $k }' | sort -g | awk '
    { v[NR] = $1 } END { printf "%s (%s-%s)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
echo "median: query $(median 1) ms, player CPU $(median 2) % of a core"
