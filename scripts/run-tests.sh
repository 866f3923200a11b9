#!/bin/sh
# Runs the whole suite through CTest in a private, display-less environment.
set -eu
BUILD="${1:-build}"
TMP_HOME="$(mktemp -d /tmp/tunewick-test.XXXXXX)"
trap 'rm -rf "$TMP_HOME"' EXIT
mkdir -p "$TMP_HOME/config" "$TMP_HOME/data" "$TMP_HOME/runtime" "$TMP_HOME/cache"
chmod 700 "$TMP_HOME/runtime"
export QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=1
export XDG_CONFIG_HOME="$TMP_HOME/config" XDG_DATA_HOME="$TMP_HOME/data"
export XDG_RUNTIME_DIR="$TMP_HOME/runtime" XDG_CACHE_HOME="$TMP_HOME/cache"
export GST_REGISTRY="$TMP_HOME/cache/gst-registry.bin"
unset DBUS_SESSION_BUS_ADDRESS || true
# A sanitizer build: leaks are checked, except those made inside system libraries
# (tests/lsan.supp). Full allocation stacks (slower) let the suppressions name the
# library's own code paths instead of hiding every leak that passes through a library.
if grep -q '^TW_SANITIZE:BOOL=ON' "$BUILD/CMakeCache.txt" 2>/dev/null; then
  SUPP="$(cd "$(dirname "$0")/.." && pwd)/tests/lsan.supp"
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:fast_unwind_on_malloc=0}"
  export LSAN_OPTIONS="suppressions=$SUPP:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
cd "$BUILD"
ctest --output-on-failure --timeout 600 -j 2
