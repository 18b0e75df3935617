#!/usr/bin/env bash
# Configures and builds into build/ (or $HYT_BUILD_DIR) the targets given,
# or everything.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${HYT_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" ${1:+--target "$@"}
