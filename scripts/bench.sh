#!/bin/bash
# `make bench`: builds the benchmarks in release mode (build-bench/), runs them and the
# whole-process measurements, and prints one table (median, min-max spread, target).
# Whole-process figures run the real program under Xvfb with a private D-Bus session;
# media and playlists are generated here and by the benchmarks themselves. Sound figures
# play through a private sound server (a null sink whose monitor bench_sound records),
# each beside a bare gst-play-1.0 on the same file in the same run: PulseAudio, then
# PipeWire with its pulse server (figures keyed "pipewire:..."). CPU figures count the
# sound server's CPU (and the X server's) beside the player's.
# BENCH_PROCESS_ONLY=1 runs only the whole-process part; STARTUP_RUNS, CPU_RUNS,
# CPU_SECONDS, SOUND_RUNS and JOIN_RUNS set how many runs each takes; BENCH_NO_BUILD=1 uses
# $BENCH_BUILD as it is.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BENCH_BUILD:-$ROOT/build-bench}"
STARTUP_RUNS="${STARTUP_RUNS:-20}"
CPU_RUNS="${CPU_RUNS:-5}"
CPU_SECONDS="${CPU_SECONDS:-20}"
SOUND_RUNS="${SOUND_RUNS:-5}"

# The whole-process part re-enters this script inside xvfb-run and dbus-run-session.
if [ "${1:-}" = "--process-figures" ]; then
  WORK="$2"
  PFX="${3:-}"  # ahead of every key: the sound server's name for a second server's pass
  PROG="$BUILD/tunewick"
  SAMPLES="$WORK/samples.tsv"
  TICKS="$(getconf CLK_TCK)"
  ms_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b - a) * 1000 }'; }
  peak_mb() { awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$1"; }
  # CPU ticks of a process so far; "gone" once it has exited.
  cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo gone; }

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
  if [ -z "$PFX" ]; then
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
  fi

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

  # Xvfb's pid: the server of this display among any others on the machine.
  xvfb_pid() {
    local p
    for p in $(pgrep -x Xvfb); do
      tr '\0' ' ' <"/proc/$p/cmdline" | grep -q -- " $DISPLAY " && { echo "$p"; return; }
    done
  }
  XVFB="$(xvfb_pid)"
  percent() {  # $1: ticks, $2, $3: start and end times
    awk -v c="$1" -v hz="$TICKS" -v a="$2" -v b="$3" 'BEGIN { printf "%.3f", c / hz / (b - a) * 100 }'
  }
  # CPU ticks of the sound server's processes together (SOUND_SERVER_PIDS).
  server_ticks() {
    local p t sum=0
    for p in ${SOUND_SERVER_PIDS:-}; do
      t="$(cpu_ticks "$p")"; [ "$t" = gone ] || sum=$((sum + t))
    done
    echo "$sum"
  }

  # CPU while a long mp3 plays (MPRIS Next starts the loaded playlist's track), in % of a
  # core, with Xvfb's CPU over the same window.
  cpu_run() {  # $1: shown | hidden
    local minimised=() pid="" status="" c0 c1 x0=0 x1=0 s0=0 s1=0 t0 t1 tpid
    [ "$1" = hidden ] && minimised=(TUNEWICK_START_MINIMIZED=1)
    env "${minimised[@]}" /usr/bin/time -v -o "$WORK/play.time" "$PROG" "$WORK/long.m3u" \
      2>"$WORK/play.err" &
    tpid=$!
    await_playing
    if [ "$status" != Playing ]; then
      printf '%sprocess/cpu_%s_pct\tdid not start playing\n' "$PFX" "$1" >>"$SAMPLES"
    else
      sleep 2
      c0="$(cpu_ticks "$pid")"; [ -n "$XVFB" ] && x0="$(cpu_ticks "$XVFB")"
      s0="$(server_ticks)"; t0=$EPOCHREALTIME
      sleep "$CPU_SECONDS"
      c1="$(cpu_ticks "$pid")"; [ -n "$XVFB" ] && x1="$(cpu_ticks "$XVFB")"
      s1="$(server_ticks)"; t1=$EPOCHREALTIME
    fi
    if [ "$status" = Playing ] && { [ "$c0" = gone ] || [ "$c1" = gone ]; }; then
      printf '%sprocess/cpu_%s_pct\tthe player exited: %s\n' "$PFX" "$1" \
        "$(tail -c 200 "$WORK/play.err" | tr '\n\t' '  ')" >>"$SAMPLES"
    elif [ "$status" = Playing ]; then
      printf '%sprocess/cpu_%s_pct\t%s\n' "$PFX" "$1" \
        "$(percent $((c1 - c0 + x1 - x0 + s1 - s0)) "$t0" "$t1")" >>"$SAMPLES"
      printf '%sprocess/player_cpu_%s_pct\t%s\n' "$PFX" "$1" \
        "$(percent $((c1 - c0)) "$t0" "$t1")" >>"$SAMPLES"
      printf '%sprocess/server_cpu_%s_pct\t%s\n' "$PFX" "$1" \
        "$(percent $((s1 - s0)) "$t0" "$t1")" >>"$SAMPLES"
      [ -n "$XVFB" ] && printf '%sprocess/xvfb_cpu_%s_pct\t%s\n' "$PFX" "$1" \
        "$(percent $((x1 - x0)) "$t0" "$t1")" >>"$SAMPLES"
    fi
    playerctl -p tunewick stop >/dev/null 2>&1 || true
    quit_player "$tpid" "$pid" "cpu_$1_pct"
    [ "$1" = shown ] && printf '%sprocess/play_rss_mb\t%s\n' "$PFX" "$(peak_mb "$WORK/play.time")" >>"$SAMPLES"
    return 0
  }

  quit_player() {  # $1: the launcher's pid, $2: the player's, $3: the figure to blame
    dbus-send --session --type=method_call --dest=org.mpris.MediaPlayer2.tunewick \
      /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Quit >/dev/null 2>&1 || true
    for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$1" 2>/dev/null; then
      printf '%sprocess/%s\tdid not quit\n' "$PFX" "$3" >>"$SAMPLES"
      [ -n "$2" ] && kill "$2" 2>/dev/null
    fi
    wait "$1" || true
  }

  # The same mp3 played by a bare gst-play-1.0, over the same window; its peak memory too.
  reference_cpu_run() {
    local pid="" c0 c1 s0 s1 t0 t1 tpid
    /usr/bin/time -v -o "$WORK/reference.time" gst-play-1.0 -q --no-interactive \
      "$WORK/media/long.mp3" >/dev/null 2>&1 &
    tpid=$!
    for _ in $(seq 50); do pid="$(pgrep -P "$tpid" || true)"; [ -n "$pid" ] && break; sleep 0.1; done
    sleep 2
    c0="$(cpu_ticks "$pid")"; s0="$(server_ticks)"; t0=$EPOCHREALTIME
    sleep "$CPU_SECONDS"
    c1="$(cpu_ticks "$pid")"; s1="$(server_ticks)"; t1=$EPOCHREALTIME
    if [ "$c0" = gone ] || [ "$c1" = gone ]; then
      printf '%sprocess/reference_cpu_pct\tgst-play-1.0 exited\n' "$PFX" >>"$SAMPLES"
    else
      printf '%sprocess/reference_cpu_pct\t%s\n' "$PFX" \
        "$(percent $((c1 - c0 + s1 - s0)) "$t0" "$t1")" >>"$SAMPLES"
      printf '%sprocess/reference_server_cpu_pct\t%s\n' "$PFX" \
        "$(percent $((s1 - s0)) "$t0" "$t1")" >>"$SAMPLES"
    fi
    kill "$pid" 2>/dev/null || true
    wait "$tpid" 2>/dev/null || true
    [ "$c1" != gone ] && printf '%sprocess/reference_rss_mb\t%s\n' "$PFX" \
      "$(peak_mb "$WORK/reference.time")" >>"$SAMPLES"
    return 0
  }

  # Command to first sound through MPRIS: the first track after launch (Next), Next from
  # a quiet track onto a loud one, then SetPosition to the position reached; then a bare
  # gst-play-1.0 from exec to sound on the same file. (MPRIS Play after Stop plays the
  # chosen row, which D-Bus cannot choose: stop, play again is timed in-process.)
  SOUND="$BUILD/bench/bench_sound"
  sound_sample() {  # $1: figure, then the bench_sound step
    local key="$1" value
    shift
    if value="$("$SOUND" "$@" 2>"$WORK/sound.err")"; then
      printf '%sprocess/%s\t%s\n' "$PFX" "$key" "$value" >>"$SAMPLES"
    else
      printf '%sprocess/%s\t%s\n' "$PFX" "$key" "$(tr '\n' ' ' <"$WORK/sound.err")" >>"$SAMPLES"
    fi
  }
  sound_run() {
    local pid="" tpid
    "$PROG" "$WORK/sound.m3u" 2>"$WORK/sound-play.err" &
    tpid=$!
    for _ in $(seq 100); do playerctl -p tunewick status >/dev/null 2>&1 && break; sleep 0.1; done
    sleep 1
    "$SOUND" silence || true
    sound_sample first_play_sound_ms mpris Next
    sleep 0.5
    playerctl -p tunewick next >/dev/null 2>&1 || true  # onto a quiet track
    sleep 0.5
    sound_sample next_sound_ms mpris Next
    sleep 0.5
    sound_sample seek_position_ms seek 40
    quit_player "$tpid" "$pid" first_play_sound_ms
    "$SOUND" silence || true
    sound_sample reference_sound_ms exec gst-play-1.0 -q --no-interactive "$WORK/media/long.mp3"
  }

  # The silence at the join of a pair cut from one sine ($1: the format), recorded from
  # the monitor while $2... plays the pair to its end; key $3.
  join_sample() {  # $1: format, $2: key, $3...: the command, which plays both and returns
    local format="$1" key="$2" rec value
    shift 2
    parec --raw --device="$TW_BENCH_MONITOR" --format=s16le --channels=2 --rate=44100 \
      --latency-msec=20 >"$WORK/join.raw" 2>/dev/null &
    rec=$!
    sleep 0.3
    "$@"
    sleep 0.3
    kill "$rec" 2>/dev/null || true
    wait "$rec" 2>/dev/null || true
    if value="$("$SOUND" gap "$WORK/join.raw" "$JOIN_FIRST" 300 2>"$WORK/sound.err")"; then
      printf '%sprocess/%s/%s\t%s\n' "$PFX" "$key" "$format" "$value" >>"$SAMPLES"
    else
      printf '%sprocess/%s/%s\t%s\n' "$PFX" "$key" "$format" \
        "$(tr '\n' ' ' <"$WORK/sound.err")" >>"$SAMPLES"
    fi
  }
  # The player opens the pair from the command line (a fresh configuration, so the list
  # holds just the two), plays the first and joins the second; it is quit once the second
  # has had time to end.
  play_pair() {  # $1, $2: the files
    local pid="" tpid config="$WORK/join-config"
    rm -rf "$config"; mkdir -p "$config/tunewick"
    printf 'VOL=0\r\n' >"$config/tunewick/TNWK.config"
    XDG_CONFIG_HOME="$config" "$PROG" "$1" "$2" 2>"$WORK/join-play.err" &
    tpid=$!
    for _ in $(seq 100); do
      [ "$(playerctl -p tunewick status 2>/dev/null)" = Playing ] && break
      sleep 0.05
    done
    sleep 2.5
    pid="$(pgrep -P "$tpid" || true)"
    quit_player "$tpid" "$pid" "join_gap_ms"
  }
  join_run() {
    local f a b
    for f in $JOIN_FORMATS; do
      a="$WORK/media/join/a.$f" b="$WORK/media/join/b.$f"
      "$SOUND" silence || true
      join_sample "$f" join_gap_ms play_pair "$a" "$b"
      "$SOUND" silence || true
      join_sample "$f" reference_join_gap_ms timeout 10 gst-play-1.0 -q --no-interactive \
        --gapless "$a" "$b"
    done
  }

  if [ -n "${TW_BENCH_MONITOR:-}" ]; then
    for _ in $(seq "$SOUND_RUNS"); do sound_run; done
    for _ in $(seq "${JOIN_RUNS:-3}"); do join_run; done
  else
    printf '%sprocess/first_play_sound_ms\tno sound server\n' "$PFX" >>"$SAMPLES"
  fi
  # The keep-alive stream would set the server's latency and add its own mixing: the CPU
  # figures see the player's stream (or the reference's) alone.
  [ -n "${KEEP_ALIVE_PID:-}" ] && kill "$KEEP_ALIVE_PID" 2>/dev/null
  for _ in $(seq "$CPU_RUNS"); do cpu_run shown; cpu_run hidden; reference_cpu_run; done
  [ -n "$PFX" ] && exit 0

  # Peak memory while a playlist's track plays for a few seconds; prints it in MB, or
  # nothing when the track did not start.
  mem_run() {  # $1: playlist
    local pid="" status="" tpid
    /usr/bin/time -v -o "$WORK/mem.time" "$PROG" "$1" 2>"$WORK/mem.err" &
    tpid=$!
    await_playing
    [ "$status" = Playing ] && sleep 5
    quit_player "$tpid" "$pid" play_mid_extra_mb
    [ "$status" = Playing ] && peak_mb "$WORK/mem.time"
    return 0
  }
  # The yardstick: a window, a bus name and the same mp3 through a fixed chain, nothing more.
  floor_run() {
    if /usr/bin/time -v -o "$WORK/floor.time" "$BUILD/bench/bench_floor" \
      "$WORK/media/long.mp3" >/dev/null 2>"$WORK/floor.err"; then
      printf 'process/floor_rss_mb\t%s\n' "$(peak_mb "$WORK/floor.time")" >>"$SAMPLES"
    else
      printf 'process/floor_rss_mb\tdid not play: %s\n' \
        "$(tail -c 200 "$WORK/floor.err" | tr '\n\t' '  ')" >>"$SAMPLES"
    fi
  }
  # MIDI against mp3 in turns, so both see the same machine.
  for _ in $(seq "$CPU_RUNS"); do
    floor_run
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
if [ -z "${BENCH_NO_BUILD:-}" ]; then
  echo "== building $BUILD (Release)"
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_BENCH=ON \
    -DTW_BUILD_TESTS=OFF >/dev/null
  cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" --target tunewick tw_gst_module tw_companion \
    bench_playlists bench_playback bench_report bench_sound bench_floor
fi

WORK="$(mktemp -d /tmp/tunewick-bench.XXXXXX)"
SERVER_PIDS=()
cleanup() {
  local p
  for p in "${SERVER_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$WORK/config/tunewick" "$WORK/data" "$WORK/runtime" "$WORK/cache" "$WORK/media"
chmod 700 "$WORK/runtime"
export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
export XDG_RUNTIME_DIR="$WORK/runtime" XDG_CACHE_HOME="$WORK/cache"
export GST_REGISTRY="$WORK/cache/gst-registry.bin" QT_SCALE_FACTOR=1
printf 'VOL=0\r\n' >"$WORK/config/tunewick/TNWK.config"
gst-inspect-1.0 playbin >/dev/null  # builds the plugin registry once, outside the figures

# A private sound server (as root too) with a null sink "bench", and a keep-alive stream of
# silence into it: an idle null sink starts a new stream only after about 1.5 s. $1:
# pulseaudio, or pipewire (with its session manager and pulse server, on a session bus of
# their own). Sets SOUND_SERVER_PIDS (the server's processes) and KEEP_ALIVE_PID.
start_sound_server() {
  local dir="$WORK/$1"
  SOUND_SERVER_PIDS="" KEEP_ALIVE_PID="" TW_BENCH_MONITOR=""
  command -v pactl >/dev/null && command -v parec >/dev/null || return 0
  mkdir -p "$dir"
  if [ "$1" = pulseaudio ]; then
    command -v pulseaudio >/dev/null || return 0
    HOME="$dir" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
      --log-target=file:"$dir/log" -L "module-null-sink sink_name=bench rate=44100" \
      -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/socket" >/dev/null 2>&1 &
    SOUND_SERVER_PIDS="$!"
    export PULSE_SERVER="unix:$dir/socket"
  else
    command -v pipewire >/dev/null && command -v wireplumber >/dev/null &&
      command -v pipewire-pulse >/dev/null || return 0
    mkdir -p "$dir/run" "$dir/config/pipewire/pipewire.conf.d"
    chmod 700 "$dir/run"
    cat >"$dir/config/pipewire/pipewire.conf.d/bench-sink.conf" <<'CONF'
context.objects = [
  { factory = adapter
    args = { factory.name = support.null-audio-sink node.name = "bench"
             media.class = "Audio/Sink" audio.position = [ FL FR ] audio.rate = 44100 } }
]
CONF
    local bus
    bus="$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)"
    SERVER_PIDS+=("$(echo "$bus" | sed -n 2p)")
    local env=(env HOME="$dir" XDG_RUNTIME_DIR="$dir/run" XDG_CONFIG_HOME="$dir/config"
      XDG_STATE_HOME="$dir/state" DBUS_SESSION_BUS_ADDRESS="$(echo "$bus" | sed -n 1p)")
    "${env[@]}" pipewire >"$dir/pipewire.log" 2>&1 &
    SOUND_SERVER_PIDS="$!"
    for _ in $(seq 50); do [ -S "$dir/run/pipewire-0" ] && break; sleep 0.1; done
    "${env[@]}" wireplumber >"$dir/wireplumber.log" 2>&1 &
    SOUND_SERVER_PIDS="$SOUND_SERVER_PIDS $!"
    "${env[@]}" pipewire-pulse >"$dir/pipewire-pulse.log" 2>&1 &
    SOUND_SERVER_PIDS="$SOUND_SERVER_PIDS $!"
    export PULSE_SERVER="unix:$dir/run/pulse/native"
  fi
  # shellcheck disable=SC2206
  SERVER_PIDS+=($SOUND_SERVER_PIDS)
  for _ in $(seq 100); do pactl list short sinks 2>/dev/null | grep -q bench && break; sleep 0.1; done
  pacat --playback --raw --latency-msec=10 -d bench /dev/zero >/dev/null 2>&1 &
  KEEP_ALIVE_PID="$!"
  SERVER_PIDS+=("$KEEP_ALIVE_PID")
  export TW_BENCH_MONITOR=bench.monitor SOUND_SERVER_PIDS KEEP_ALIVE_PID
}
stop_sound_server() {
  local p
  for p in $SOUND_SERVER_PIDS $KEEP_ALIVE_PID; do kill "$p" 2>/dev/null || true; done
  sleep 0.5
}
start_sound_server pulseaudio

echo "== in-process benchmarks (offscreen)"
run_bench() {  # $1: binary, $2: output stem, $3: filter
  QT_QPA_PLATFORM=offscreen /usr/bin/time -v -o "$WORK/$2.time" "$BUILD/bench/$1" \
    --benchmark_filter="$3" --benchmark_out="$WORK/$2.json" --benchmark_out_format=json \
    --benchmark_display_aggregates_only=true
}
if [ -z "${BENCH_PROCESS_ONLY:-}" ]; then
run_bench bench_playlists playlists-10k '^playlist/(load|save)_m3u/(1000|10000)/'
run_bench bench_playlists playlists-100k '^playlist/((load|save)_m3u/100000/|drop|scroll|repaint)'
run_bench bench_playback playback '.'
for n in 10000 100000; do
  stem=playlists-10k; [ "$n" = 100000 ] && stem=playlists-100k
  awk -F': ' -v key="process/playlist_rss_mb/$n" \
    '/Maximum resident set size/ { printf "%s\t%.1f\n", key, $2 / 1024 }' "$WORK/$stem.time" \
    >>"$WORK/samples.tsv"
done
fi

echo "== whole-process figures (Xvfb, private D-Bus session)"
gst-launch-1.0 -q audiotestsrc num-buffers=900 samplesperbuffer=4410 volume=0.4 \
  ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! lamemp3enc ! xingmux \
  ! filesink location="$WORK/media/long.mp3"
printf '#EXTM3U\r\n#EXTINF:000,long\r\n%s\r\n' "$WORK/media/long.mp3" >"$WORK/long.m3u"
# Quiet tracks (below the probe's threshold) between loud ones: Next is heard on the loud.
gst-launch-1.0 -q audiotestsrc num-buffers=900 samplesperbuffer=4410 volume=0.03 \
  ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! lamemp3enc ! xingmux \
  ! filesink location="$WORK/media/quiet.mp3"
cp "$WORK/media/long.mp3" "$WORK/media/long2.mp3"
cp "$WORK/media/quiet.mp3" "$WORK/media/quiet2.mp3"
{
  printf '#EXTM3U\r\n'
  for f in quiet long quiet2 long2; do printf '#EXTINF:000,%s\r\n%s\r\n' "$f" "$WORK/media/$f.mp3"; done
} >"$WORK/sound.m3u"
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
# Track pairs cut sample-exactly from one 300 Hz sine, per format: the first file ends off
# any encoder's frame grid. lame writes the encoder's delay and padding into its mp3s.
JOIN_FIRST=$((44100 + 123))
JOIN_FORMATS="wav flac ogg opus m4a mp3"
make_join_pairs() {
  local dir="$WORK/media/join" aac=avenc_aac part f
  mkdir -p "$dir"
  gst-inspect-1.0 avenc_aac >/dev/null 2>&1 || aac=fdkaacenc
  gst-launch-1.0 -q audiotestsrc wave=sine freq=300 volume=0.5 num-buffers=1 \
    samplesperbuffer=$((JOIN_FIRST + 26460)) ! audio/x-raw,format=S16LE,rate=44100,channels=2 \
    ! filesink location="$dir/whole.raw"
  head -c $((JOIN_FIRST * 4)) "$dir/whole.raw" >"$dir/a.raw"
  tail -c +$((JOIN_FIRST * 4 + 1)) "$dir/whole.raw" >"$dir/b.raw"
  for part in a b; do
    for f in "wav:wavenc" "flac:flacenc" "ogg:vorbisenc quality=0.6 ! oggmux" \
      "opus:audioresample ! opusenc bitrate=128000 ! oggmux" "m4a:$aac ! mp4mux"; do
      # shellcheck disable=SC2086
      gst-launch-1.0 -q filesrc location="$dir/$part.raw" ! rawaudioparse format=pcm \
        pcm-format=s16le num-channels=2 sample-rate=44100 ! audioconvert ! ${f#*:} \
        ! filesink location="$dir/$part.${f%%:*}"
    done
    lame --quiet -b 192 "$dir/$part.wav" "$dir/$part.mp3"
  done
}
make_join_pairs
export JOIN_FIRST JOIN_FORMATS
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" dbus-run-session -- "$0" --process-figures "$WORK"

# The sound figures again on PipeWire.
stop_sound_server
start_sound_server pipewire
if [ -n "$TW_BENCH_MONITOR" ]; then
  echo "== the same on PipeWire"
  [ -z "${BENCH_PROCESS_ONLY:-}" ] &&
    QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_playback" --benchmark_filter='.' \
      --benchmark_out="$WORK/playback-pipewire.json" --benchmark_out_format=json \
      --benchmark_display_aggregates_only=true
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" dbus-run-session -- "$0" --process-figures \
    "$WORK" pipewire:
fi
stop_sound_server

echo
jsons=()
for j in playlists-10k playlists-100k playback; do
  [ -f "$WORK/$j.json" ] && jsons+=(--json "$WORK/$j.json")
done
[ -f "$WORK/playback-pipewire.json" ] && jsons+=(--json-on pipewire "$WORK/playback-pipewire.json")
"$BUILD/bench/bench_report" "${jsons[@]}" --samples "$WORK/samples.tsv" | tee "$BUILD/bench-results.txt"
