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
cd "$BUILD"
ctest --output-on-failure --timeout 600 -j 2
