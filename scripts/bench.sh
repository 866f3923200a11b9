#!/bin/bash
# `make bench`: builds the benchmarks in release mode (build-bench/), runs them and the
# whole-process measurements, and prints one table (median, min-max spread, target).
# Whole-process figures run the real program under Xvfb with a private D-Bus session;
# media and playlists are generated here and by the benchmarks themselves.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BENCH_BUILD:-$ROOT/build-bench}"
STARTUP_RUNS="${STARTUP_RUNS:-20}"
CPU_RUNS="${CPU_RUNS:-3}"
CPU_SECONDS="${CPU_SECONDS:-20}"

# The whole-process part re-enters this script inside xvfb-run and dbus-run-session.
if [ "${1:-}" = "--process-figures" ]; then
  WORK="$2"
  PROG="$BUILD/tunewick"
  SAMPLES="$WORK/samples.tsv"
  TICKS="$(getconf CLK_TCK)"
  ms_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b - a) * 1000 }'; }
  peak_mb() { awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$1"; }
  cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

  # Ends a launch read through a process substitution ($1: its pid, $2: what it printed
  # last): one that never painted is stopped, whether it runs under time(1) or as the
  # substitution's own process; then lets the launch wind down.
  end_launch() {
    if [ "$2" != painted ]; then
      for p in $(pgrep -P "$1"); do kill "$p" 2>/dev/null || true; done
      kill "$1" 2>/dev/null || true
    fi
    wait "$1" || true
    sleep 0.2
  }

  # Start-up: from exec to the window mapped (first exposed) and to its first paint done,
  # each launch on an idle system (the previous one has wound down); the first run warms
  # caches. The timed runs go unwrapped; peak memory comes from runs under time(1).
  startup_run() {  # $1: "timed" or "memory"
    local mapped="" painted="" tm="" tp="" t0 timer
    local wrap=(); [ "$1" = memory ] && wrap=(/usr/bin/time -v -o "$WORK/startup.time")
    t0=$EPOCHREALTIME
    exec 3< <(TUNEWICK_EXIT_AFTER_FIRST_PAINT=1 "${wrap[@]}" "$PROG" 2>"$WORK/startup.err")
    read -r -t 20 mapped <&3 && tm=$EPOCHREALTIME
    read -r -t 20 painted <&3 && tp=$EPOCHREALTIME
    exec 3<&-
    timer=$!
    end_launch "$timer" "$painted"
    [ "${2:-}" = warm-up ] && return 0
    if [ "$mapped" != mapped ] || [ "$painted" != painted ]; then
      printf 'process/startup_ms\tno first paint\n' >>"$SAMPLES"
    elif [ "$1" = timed ]; then
      printf 'process/startup_mapped_ms\t%s\n' "$(ms_between "$t0" "$tm")" >>"$SAMPLES"
      printf 'process/startup_ms\t%s\n' "$(ms_between "$t0" "$tp")" >>"$SAMPLES"
    else
      printf 'process/startup_rss_mb\t%s\n' "$(peak_mb "$WORK/startup.time")" >>"$SAMPLES"
    fi
  }
  startup_run timed warm-up
  for _ in $(seq "$STARTUP_RUNS"); do startup_run timed; done
  for _ in 1 2 3 4 5; do startup_run memory; done

  # A long M3U named on the command line: exec to the first paint of the loaded list, and
  # the peak memory of that whole run (under time(1), whose cost is small beside the load).
  list_run() {  # $1: entries, $2: "warm-up" records nothing
    local painted="" t0 tp="" timer
    t0=$EPOCHREALTIME
    exec 3< <(TUNEWICK_EXIT_AFTER_FIRST_PAINT=1 /usr/bin/time -v -o "$WORK/list.time" \
      "$PROG" "$WORK/list-$1.m3u" 2>"$WORK/list.err")
    read -r -t 60 _ <&3 && read -r -t 60 painted <&3 && tp=$EPOCHREALTIME
    exec 3<&-
    timer=$!
    end_launch "$timer" "$painted"
    [ "${2:-}" = warm-up ] && return 0
    if [ "$painted" != painted ]; then
      printf 'process/list_load_ms/%s\tno first paint\n' "$1" >>"$SAMPLES"
    else
      printf 'process/list_load_ms/%s\t%s\n' "$1" "$(ms_between "$t0" "$tp")" >>"$SAMPLES"
      printf 'process/list_rss_mb/%s\t%s\n' "$1" "$(peak_mb "$WORK/list.time")" >>"$SAMPLES"
    fi
  }
  for n in 100000 1000000; do
    # The benchmarks' list shape: "/srv/music/bench/track_<i>.mp3", CR LF line ends.
    awk -v n="$n" 'BEGIN { printf "#EXTM3U\r\n"; for (i = 0; i < n; i++)
      printf "#EXTINF:000,track_%d.mp3\r\n/srv/music/bench/track_%d.mp3\r\n", i, i }' \
      >"$WORK/list-$n.m3u"
    list_run "$n" warm-up
    for _ in 1 2 3 4 5; do list_run "$n"; done
  done

  # With the player started under time(1) as $tpid: waits for its MPRIS name, starts the
  # loaded playlist's track (MPRIS Next) and waits until it plays. Sets pid and status.
  await_playing() {
    for _ in $(seq 100); do
      pid="$(pgrep -P "$tpid" || true)"
      [ -n "$pid" ] && playerctl -p tunewick status >/dev/null 2>&1 && break
      sleep 0.1
    done
    playerctl -p tunewick next >/dev/null 2>&1 || true
    for _ in $(seq 100); do
      status="$(playerctl -p tunewick status 2>/dev/null || true)"
      [ "$status" = Playing ] && break
      sleep 0.1
    done
  }
  # Asks the player to quit over MPRIS and gives it 10 s to go.
  quit_player() {
    dbus-send --session --type=method_call --dest=org.mpris.MediaPlayer2.tunewick \
      /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Quit >/dev/null 2>&1 || true
    for _ in $(seq 100); do kill -0 "$tpid" 2>/dev/null || break; sleep 0.1; done
  }

  # CPU per minute while a long mp3 plays (MPRIS Next starts the loaded playlist's track).
  cpu_run() {  # $1: shown | hidden
    local minimised=() pid="" status="" c0 c1 t0 t1 tpid
    [ "$1" = hidden ] && minimised=(TUNEWICK_START_MINIMIZED=1)
    env "${minimised[@]}" /usr/bin/time -v -o "$WORK/play.time" "$PROG" "$WORK/long.m3u" \
      2>"$WORK/play.err" &
    tpid=$!
    await_playing
    if [ "$status" != Playing ]; then
      printf 'process/cpu_%s_s_per_min\tdid not start playing\n' "$1" >>"$SAMPLES"
    else
      sleep 2
      c0="$(cpu_ticks "$pid")"; t0=$EPOCHREALTIME
      sleep "$CPU_SECONDS"
      c1="$(cpu_ticks "$pid")"; t1=$EPOCHREALTIME
      awk -v c="$((c1 - c0))" -v hz="$TICKS" -v a="$t0" -v b="$t1" \
        -v key="process/cpu_$1_s_per_min" 'BEGIN { printf "%s\t%.3f\n", key, c / hz / (b - a) * 60 }' \
        >>"$SAMPLES"
    fi
    playerctl -p tunewick stop >/dev/null 2>&1 || true
    quit_player
    if kill -0 "$tpid" 2>/dev/null; then
      printf 'process/cpu_%s_s_per_min	did not quit\n' "$1" >>"$SAMPLES"
      [ -n "$pid" ] && kill "$pid" 2>/dev/null
    fi
    wait "$tpid" || true
    [ "$1" = shown ] && printf 'process/play_rss_mb\t%s\n' "$(peak_mb "$WORK/play.time")" >>"$SAMPLES"
    return 0
  }
  for _ in $(seq "$CPU_RUNS"); do cpu_run shown; cpu_run hidden; done

  # Peak memory while a playlist's track plays for a few seconds; prints it in MB, or
  # nothing when the track did not start.
  mem_run() {  # $1: playlist
    local pid="" status="" tpid
    /usr/bin/time -v -o "$WORK/mem.time" "$PROG" "$1" 2>"$WORK/mem.err" &
    tpid=$!
    await_playing
    [ "$status" = Playing ] && sleep 5
    quit_player
    if kill -0 "$tpid" 2>/dev/null; then
      [ -n "$pid" ] && kill "$pid" 2>/dev/null
    fi
    wait "$tpid" || true
    [ "$status" = Playing ] && peak_mb "$WORK/mem.time"
    return 0
  }
  # MIDI against mp3 in turns, so both see the same machine.
  for _ in $(seq "$CPU_RUNS"); do
    mp3="$(mem_run "$WORK/long.m3u")"
    mid="$(mem_run "$WORK/long-mid.m3u")"
    if [ -n "$mp3" ] && [ -n "$mid" ]; then
      printf 'process/play_mid_rss_mb\t%s\n' "$mid" >>"$SAMPLES"
      awk -v a="$mid" -v b="$mp3" \
        'BEGIN { printf "process/play_mid_extra_mb\t%.1f\n", a - b }' >>"$SAMPLES"
    else
      printf 'process/play_mid_extra_mb\tdid not start playing\n' >>"$SAMPLES"
    fi
  done
  exit 0
fi

cd "$ROOT"
echo "== building $BUILD (Release)"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_BENCH=ON \
  -DTW_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" --target tunewick tw_companion bench_playlists \
  bench_playback bench_report

WORK="$(mktemp -d /tmp/tunewick-bench.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/config/tunewick" "$WORK/data" "$WORK/runtime" "$WORK/cache" "$WORK/media"
chmod 700 "$WORK/runtime"
export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
export XDG_RUNTIME_DIR="$WORK/runtime" XDG_CACHE_HOME="$WORK/cache"
export GST_REGISTRY="$WORK/cache/gst-registry.bin" QT_SCALE_FACTOR=1
printf 'VOL=0\r\n' >"$WORK/config/tunewick/TNWK.config"
gst-inspect-1.0 playbin >/dev/null  # builds the plugin registry once, outside the figures

echo "== in-process benchmarks (offscreen)"
run_bench() {  # $1: binary, $2: output stem, $3: filter
  QT_QPA_PLATFORM=offscreen /usr/bin/time -v -o "$WORK/$2.time" "$BUILD/bench/$1" \
    --benchmark_filter="$3" --benchmark_out="$WORK/$2.json" --benchmark_out_format=json \
    --benchmark_display_aggregates_only=true
}
run_bench bench_playlists playlists-10k '^playlist/(load|save)_m3u/(1000|10000)/'
run_bench bench_playlists playlists-100k '^playlist/((load|save)_m3u/100000/|drop|scroll|repaint)'
run_bench bench_playback playback '.'
for n in 10000 100000; do
  stem=playlists-10k; [ "$n" = 100000 ] && stem=playlists-100k
  awk -F': ' -v key="process/playlist_rss_mb/$n" \
    '/Maximum resident set size/ { printf "%s\t%.1f\n", key, $2 / 1024 }' "$WORK/$stem.time" \
    >>"$WORK/samples.tsv"
done

echo "== whole-process figures (Xvfb, private D-Bus session)"
gst-launch-1.0 -q audiotestsrc num-buffers=900 samplesperbuffer=4410 volume=0.4 \
  ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! lamemp3enc ! xingmux \
  ! filesink location="$WORK/media/long.mp3"
printf '#EXTM3U\r\n#EXTINF:000,long\r\n%s\r\n' "$WORK/media/long.mp3" >"$WORK/long.m3u"
# 60 piano quarter notes at 120 bpm (30 s), one track of a format-0 MIDI file.
byte() { printf "\\x$(printf %02x "$1")"; }
{
  printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk'
  len=$((14 + 8 * 60))
  byte $((len >> 24 & 255)); byte $((len >> 16 & 255)); byte $((len >> 8 & 255)); byte $((len & 255))
  printf '\x00\xff\x51\x03\x07\xa1\x20\x00\xc0\x00'
  for i in $(seq 0 59); do
    key=$((60 + i % 12))
    printf '\x00\x90'; byte "$key"; printf '\x64\x60\x80'; byte "$key"; printf '\x40'
  done
  printf '\x00\xff\x2f\x00'
} >"$WORK/media/long.mid"
printf '#EXTM3U\r\n#EXTINF:000,long\r\n%s\r\n' "$WORK/media/long.mid" >"$WORK/long-mid.m3u"
xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$0" --process-figures "$WORK"

echo
"$BUILD/bench/bench_report" --json "$WORK/playlists-10k.json" --json "$WORK/playlists-100k.json" \
  --json "$WORK/playback.json" --samples "$WORK/samples.tsv" | tee "$BUILD/bench-results.txt"
