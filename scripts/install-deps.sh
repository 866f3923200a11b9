#!/bin/sh
# Installs every Debian package the project needs to build, test and run.
# Idempotent: only missing packages are fetched. Runs as root, else through sudo.
set -eu

PACKAGES="
  cmake ninja-build g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libfontconfig-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-tools
  fluid-soundfont-gm timgm6mb-soundfont
  fonts-dejavu-core fonts-comic-neue
  libgtest-dev libgmock-dev libbenchmark-dev libsm-dev libice-dev
  xvfb xauth dbus dbus-x11 playerctl xdg-utils shared-mime-info desktop-file-utils
  trayer twm xfonts-base xdotool x11-apps x11-utils
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  pulseaudio pulseaudio-utils gstreamer1.0-pulseaudio gstreamer1.0-plugins-base-apps
  pipewire pipewire-bin wireplumber pipewire-pulse
  lame
  clang libclang-rt-14-dev time
  qt6-wayland weston appstream dpkg-dev file lintian devscripts
"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

[ -z "$missing" ] && exit 0

SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
