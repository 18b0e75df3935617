#!/usr/bin/env bash
# Installs the Debian packages the reader and its tests need, and the ones
# named as arguments, if any is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6sql6-sqlite qt6-webengine-dev
  libicu-dev libsqlite3-dev zlib1g-dev
  googletest libgtest-dev libbenchmark-dev
  libxcb1-dev
  xvfb icewm openbox trayer x11-utils xauth xdotool fonts-wqy-zenhei
  dpkg-dev file lintian appstream desktop-file-utils
  python3-h2
  qtkeychain-qt6-dev gnome-keyring dbus-daemon dbus-bin
  "$@"
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
