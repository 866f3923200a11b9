#!/bin/sh
# Builds the libFuzzer targets with clang in build-fuzz and runs each one for the given
# number of seconds (default 60) on a working copy of its committed seed corpus.
# Fails when any target crashes; the crashing input is kept in build-fuzz/artifacts/<target>/.
set -eu
cd "$(dirname "$0")/.."

SECONDS_EACH="${1:-60}"
case "$SECONDS_EACH" in
  ''|*[!0-9]*) echo "usage: $0 [seconds]" >&2; exit 2 ;;
esac
BUILD=build-fuzz
TARGETS="fuzz_twk fuzz_m3u fuzz_pls fuzz_lines fuzz_config fuzz_text fuzz_query"

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTW_BUILD_FUZZ=ON -DTW_BUILD_TESTS=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$BUILD" -j "${JOBS:-2}" --target $TARGETS

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for t in $TARGETS; do
  work="$BUILD/corpus/$t"
  artifacts="$BUILD/artifacts/$t/"
  rm -rf "$work"
  mkdir -p "$work" "$artifacts"
  cp tests/fuzz/corpus/"$t"/* "$work"/
  log="$BUILD/$t.log"
  printf '%-12s %ss ... ' "$t" "$SECONDS_EACH"
  if "$BUILD/fuzz/$t" -max_total_time="$SECONDS_EACH" -max_len=65536 -rss_limit_mb=2048 \
      -timeout=25 -print_final_stats=1 -artifact_prefix="$artifacts" "$work" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "ok (${runs:-?} runs, $(ls "$work" | wc -l) corpus files)"
  else
    echo "FAILED"
    tail -n 60 "$log"
    echo "crashing input(s): $(ls "$artifacts")"
    status=1
  fi
done
exit $status
