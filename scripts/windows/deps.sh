#!/usr/bin/env bash
# Installs the Debian packages the Windows build and its Wine checks need,
# with those of the native build whose tools the cross build runs. locales:
# the Wine checks make a Chinese locale of their own from its sources.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/deps.sh \
  g++-mingw-w64-x86-64-posix mingw-w64 binutils-mingw-w64-x86-64 libz-mingw-w64-dev \
  wine wine64 nsis zip unzip tcl googletest xdotool python3 icu-devtools locales
