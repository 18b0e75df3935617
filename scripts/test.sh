#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300

# The Windows build and every check of it under Wine, where the cross-built
# libraries are already cached: making them takes longer than a test run
# should. A failing check fails the run.
if [ -n "$(bash scripts/windows/toolchain.sh --check 2>/dev/null)" ]; then
  bash scripts/windows.sh
  python3 scripts/windows/wine-checks.py --unit --text --desktop --installer --sync
else
  echo "Wine checks skipped, no cross-built Qt cached: bash scripts/windows.sh && python3 scripts/windows/wine-checks.py (the first build about 10 min)"
fi
