#!/bin/bash
# The soak run (not part of CI): 1,000 track changes on short generated tracks with the
# window shown under Xvfb; prints the memory at the start and the end and every error.
# Extra arguments go to the soak binary (--changes N, --track-seconds S, --natural-every K).
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BENCH_BUILD:-$ROOT/build-bench}"

cd "$ROOT"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_BENCH=ON \
  -DTW_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" --target tw_soak tw_companion

WORK="$(mktemp -d /tmp/tunewick-soak.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/runtime" "$WORK/cache"
chmod 700 "$WORK/runtime"
export XDG_RUNTIME_DIR="$WORK/runtime" XDG_CACHE_HOME="$WORK/cache"
export GST_REGISTRY="$WORK/cache/gst-registry.bin"
unset DBUS_SESSION_BUS_ADDRESS || true
gst-inspect-1.0 playbin >/dev/null
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$BUILD/bench/tw_soak" "$@"
