#!/usr/bin/env bash
# Installs the Debian packages the Windows build and its Wine checks need,
# with those of the native build whose tools the cross build runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/deps.sh
PACKAGES=(
  g++-mingw-w64-x86-64-posix mingw-w64 binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine wine64 nsis zip unzip tcl dpkg-dev googletest
  xvfb icewm x11-utils xdotool sqlite3
)
missing=()
for package in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
